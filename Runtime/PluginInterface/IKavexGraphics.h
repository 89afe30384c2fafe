#pragma once

// The graphics interface plugins fetch from IKavexInterfaces: the renderer in
// use, device events, and ranges of plugin event ids. Plugins compile
// against this header; its layouts are fixed.

#include "Runtime/PluginInterface/IKavexInterface.h"

// The renderer values plugins see (the device's renderer).
typedef enum KavexGfxRenderer
{
    kKavexGfxRendererNull = 4,
    kKavexGfxRendererOpenGLES20 = 8,
    kKavexGfxRendererOpenGLES30 = 11,
    kKavexGfxRendererMetal = 16,
    kKavexGfxRendererOpenGLCore = 17
} KavexGfxRenderer;

#ifdef __cplusplus
enum KavexGfxDeviceEventType : int32_t
#else
enum KavexGfxDeviceEventType
#endif
{
    kKavexGfxDeviceEventInitialize = 0, // a device now exists
    kKavexGfxDeviceEventShutdown = 1    // the device is going away
};
#ifndef __cplusplus
typedef enum KavexGfxDeviceEventType KavexGfxDeviceEventType;
#endif

typedef void (*IKavexGraphicsDeviceEventCallback)(KavexGfxDeviceEventType eventType);

// Slots in this order: the renderer; add a device-event callback (at most
// 65 with the engine's own; null is not stored); remove the first entry of a
// callback, keeping the order of the rest; reserve count plugin event ids,
// returning the value after the reservation (the ids are the count values
// just below it). Only the reservation may be called from any thread.
typedef struct IKavexGraphics
{
    KavexGfxRenderer (*GetRenderer)(void);
    void (*RegisterDeviceEventCallback)(IKavexGraphicsDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(IKavexGraphicsDeviceEventCallback callback);
    int (*ReserveEventIDRange)(int count);
} IKavexGraphics;
KAVEX_DECLARE_INTERFACE_GUID(IKavexGraphics, 0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL)

// The Metal interface's identifier, registered by the Metal device.
#define KAVEX_GRAPHICS_METAL_GUID_HIGH 0x992C8EAEA95811E5ULL
#define KAVEX_GRAPHICS_METAL_GUID_LOW 0x9A62C4B5B9876117ULL
// The VR interface's identifier, registered by the VR subsystem.
#define KAVEX_VR_GUID_HIGH 0x3C1FEEFF22F14E65ULL
#define KAVEX_VR_GUID_LOW 0x80CCBA4F19682DF3ULL

#ifdef __cplusplus
extern "C"
{
#endif
    typedef void (*RenderEventFunc)(int eventId);
    typedef void (*SetGraphicsDeviceFunc)(void* nativeDevice, int renderer, int eventType);
#ifdef __cplusplus
}
#endif
