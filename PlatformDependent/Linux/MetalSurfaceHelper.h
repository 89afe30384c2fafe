#pragma once

#include "PlatformDependent/Linux/RenderSurfaceFunctions.h"

// The requests a display surface is built for.
struct MetalSurfaceParams
{
    int msaaSamples = 0;
    int width = 0; // rendering size; 0 or less: the drawable's
    int height = 0;
    int srgb = 0;
    int disableDepthAndStencil = 0;
    int forceTargetTexture = 0;
};

// One window view's Metal side: its layer, the display surface built for it
// (owned; null until first built) and the rendering size the screen manager
// wants. The view builds it once, makes it current, and the application
// rebuilds what changed at the start of every frame
// (RecreateSurfaceIfNeeded). Main thread only.
class MetalSurfaceHelper
{
public:
    MetalSurfaceHelper() {}
    // No longer current when it was; destroys its surface.
    ~MetalSurfaceHelper();
    MetalSurfaceHelper(const MetalSurfaceHelper&) = delete;
    MetalSurfaceHelper& operator=(const MetalSurfaceHelper&) = delete;

    CAMetalLayer* layer = nullptr; // the view's, not owned
    KavexDisplaySurfaceMTL* surface = nullptr;
    CGSize size; // the rendering size wanted; zero at construction
};

void SetCurrentMetalSurface(MetalSurfaceHelper* holder);
MetalSurfaceHelper* GetCurrentMetalSurface();
// Destroys the holder's surface (every part of it, its records included)
// and clears the holder's pointer; nothing without one.
void DestroyMetalSurface(MetalSurfaceHelper* holder);

// Builds or updates the holder's display surface for the requests, rebuilding
// only the parts whose inputs changed. The layer's drawable size is taken as
// the drawable's (the requested size when it reads exactly zero).
void RecreateSurface(MetalSurfaceHelper* holder, const MetalSurfaceParams& params);
// With the current requests (the desired samples, the holder's size, sRGB
// and the depth setting), then starts the frame on it and makes its buffers
// the device's back buffer and render targets, on a new Metal frame.
void RecreateSurface(MetalSurfaceHelper* holder);
// Nothing when the stored requests, the drawable size and the holder's size
// all match the surface; otherwise RecreateSurface(holder).
void RecreateSurfaceIfNeeded(MetalSurfaceHelper* holder);
// On the current holder, when there is one.
void RecreateSurfaceIfNeeded();
