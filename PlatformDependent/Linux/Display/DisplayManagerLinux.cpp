#include "PlatformDependent/Linux/Display/DisplayManagerLinux.h"

#include <algorithm>

#include "Runtime/GfxDevice/AutoGfxDeviceAcquireThreadOwnership.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
DisplayDevice s_DisplayDevices[kMaxDisplayDevices];
int s_DisplayDeviceCount = 0;
DisplayManagerLinuxSetup s_DisplaySetup;

bool IsIndexInTable(intptr_t index)
{
    return index >= 0 && index < s_DisplayDeviceCount;
}

// The display holding the player window; the primary display when the
// window is not known or lies on no listed display.
int FindMainScreen(const ShellPlatform& platform, int count)
{
    if (s_DisplaySetup.mainWindow != kInvalidShellWindow)
    {
        const int windowDisplay = platform.GetWindowDisplay(s_DisplaySetup.mainWindow);
        if (windowDisplay >= 0 && windowDisplay < count)
            return windowDisplay;
    }
    return 0;
}
} // namespace

DisplayManagerLinuxSetup SetDisplayManagerLinuxSetup(const DisplayManagerLinuxSetup& setup)
{
    const DisplayManagerLinuxSetup previous = s_DisplaySetup;
    s_DisplaySetup = setup;
    return previous;
}

const DisplayManagerLinuxSetup& GetDisplayManagerLinuxSetup()
{
    return s_DisplaySetup;
}

void ResetDisplayManagerLinux()
{
    std::fill(s_DisplayDevices, s_DisplayDevices + kMaxDisplayDevices, DisplayDevice());
    s_DisplayDeviceCount = 0;
}

void FillScriptDisplayHandles(DisplayHandle* handles, int count)
{
    for (int i = 0; i < count; ++i)
        handles[i] = i;
}

int KavexDisplayManager_Initialize()
{
    ResetDisplayManagerLinux();
    const ShellPlatform* platform = s_DisplaySetup.platform;
    if (platform == nullptr)
        return 1;

    const int count = std::min(std::max(platform->GetDisplayCount(), 0), kMaxDisplayDevices);
    const int mainScreen = FindMainScreen(*platform, count);
    for (int i = 0; i < count; ++i)
    {
        ShellDisplayInfo info;
        // A display that vanished between the count and the query keeps the
        // zero size and origin an absent screen has; it still takes its slot
        // so the indices stay the back end's.
        if (!platform->GetDisplayInfo(i, info))
            info = ShellDisplayInfo();
        DisplayDevice& device = s_DisplayDevices[i];
        device.screenNumber = static_cast<uint32_t>(i);
        device.index = i;
        device.isMainScreen = i == mainScreen;
        device.x = info.x;
        device.y = info.y;
        device.systemWidth = device.renderingWidth = info.width;
        device.systemHeight = device.renderingHeight = info.height;
        device.available = true;
    }
    s_DisplayDeviceCount = count;
    if (s_DisplayDeviceCount > 0)
        s_DisplayDevices[0].active = true;
    return 1;
}

int KavexDisplayManager_DisplayCount()
{
    return s_DisplayDeviceCount;
}

DisplayDevice* KavexDisplayManager_GetDisplayDeviceAt(int index)
{
    return IsIndexInTable(index) ? &s_DisplayDevices[index] : nullptr;
}

bool KavexDisplayManager_DisplayAvailable(int index)
{
    return IsIndexInTable(index) && s_DisplayDevices[index].available;
}

bool KavexDisplayManager_DisplayActive(DisplayHandle display)
{
    if (display == 0)
        return true;
    return IsIndexInTable(display) && s_DisplayDevices[display].active;
}

bool KavexDisplayManager_DisplayActiveAt(int index)
{
    return KavexDisplayManager_DisplayActive(index);
}

void KavexDisplayManager_DisplaySystemResolution(DisplayHandle display, int* width, int* height)
{
    if (!IsIndexInTable(display))
        return;
    if (width != nullptr)
        *width = s_DisplayDevices[display].systemWidth;
    if (height != nullptr)
        *height = s_DisplayDevices[display].systemHeight;
}

void KavexDisplayManager_DisplayRenderingResolution(DisplayHandle display, int* width, int* height)
{
    int w = 0, h = 0;
    const ScreenManager* screen = display == 0 ? GetScreenManagerPtr() : nullptr;
    if (screen != nullptr)
    {
        // The player window, which follows resolution switches; it answers
        // even with no screen listed (batch mode).
        w = screen->GetWidth();
        h = screen->GetHeight();
    }
    else if (IsIndexInTable(display))
    {
        w = s_DisplayDevices[display].renderingWidth;
        h = s_DisplayDevices[display].renderingHeight;
    }
    else
        return;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

int KavexDisplayManager_PrimaryDisplayIndex()
{
    return 0;
}

void KavexDisplayManager_DisplayRenderingBuffers(DisplayHandle, void**, void**) {}

void KavexDisplayManager_SetRenderingResolution(DisplayHandle, int, int) {}

bool KavexDisplayManager_ActivateDisplay(DisplayHandle display, int width, int height, int refreshRate)
{
    (void)width, (void)height, (void)refreshRate;
    if (!IsIndexInTable(display) || !s_DisplayDevices[display].available)
        return false;

    const bool switched = s_DisplaySetup.activateMultiDisplay != nullptr ? s_DisplaySetup.activateMultiDisplay() : true;
    if (display == 0 || !switched)
        return switched;

    AutoGfxDeviceAcquireThreadOwnership ownership;
    GfxDevice* device = GetUncheckedRealGfxDevice();
    s_DisplayDevices[display].active = device != nullptr && device->ActivateDisplay(static_cast<unsigned>(display));
    return true;
}

bool KavexDisplayManager_SetDisplayParam(DisplayHandle, int, int)
{
    return false;
}

int KavexDisplayManager_RelativeMouseAt(int x, int y, int* relativeX, int* relativeY)
{
    (void)x, (void)y;
    if (relativeX != nullptr)
        *relativeX = 0;
    if (relativeY != nullptr)
        *relativeY = 0;
    return 0;
}

namespace
{
DisplayListReceiver s_DisplayListReceiver = nullptr;
}

void KavexDisplayManager_SetDisplayListReceiver(DisplayListReceiver receiver)
{
    s_DisplayListReceiver = receiver;
}

void KavexDisplayManager_InitScripting()
{
    if (s_DisplayListReceiver == nullptr)
        return; // no scripting runtime: nobody to tell
    const int count = s_DisplayDeviceCount;
    dynamic_array<DisplayHandle> handles(kMemTempAlloc);
    handles.resize_uninitialized(count);
    FillScriptDisplayHandles(handles.data(), count);
    s_DisplayListReceiver(handles.data(), count);
}
