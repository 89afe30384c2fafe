#pragma once

class GfxDevice;
struct DisplayDevice;

// One secondary display of the GL device: the window and context the
// platform makes for it. The device's display manager owns one per display
// and drives it through this interface; the platform implements it and its
// factory (CreateGfxDisplayGL). Main thread only.
class GfxDisplayGL
{
public:
    virtual ~GfxDisplayGL() {}
    // Makes the window and context for the display; false, with neither
    // made, when they cannot be.
    virtual bool Activate(const DisplayDevice* device, unsigned index) = 0;
    // Makes an activated display the render target; false without a window.
    virtual bool Setup(GfxDevice& device) = 0;
    // Shows an activated display's frame; false without a window or when its
    // context could not be made current.
    virtual bool Present(GfxDevice& device) = 0;
};

// A new display record of the platform, without window or context
// (allocated under kMemGfxDevice; the caller deletes it with KAVEX_DELETE).
GfxDisplayGL* CreateGfxDisplayGL();
