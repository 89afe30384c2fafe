#include "PlatformDependent/Linux/Input/InputShellContext.h"

namespace
{
ShellPlatform* gInputShellPlatform = nullptr;
ShellWindowId gInputShellWindow = kInvalidShellWindow;

InputDeviceLayer& InputDeviceLayerInstance()
{
    static InputDeviceLayer s_Layer;
    return s_Layer;
}
} // namespace

void SetInputShellPlatform(ShellPlatform* platform)
{
    gInputShellPlatform = platform;
    if (platform == nullptr)
        gInputShellWindow = kInvalidShellWindow;
}

ShellPlatform* GetInputShellPlatform()
{
    return gInputShellPlatform;
}

void SetInputShellWindow(ShellWindowId window)
{
    gInputShellWindow = window;
}

ShellWindowId GetInputShellWindow()
{
    return gInputShellWindow;
}

InputDeviceLayer SetInputDeviceLayer(const InputDeviceLayer& layer)
{
    const InputDeviceLayer previous = InputDeviceLayerInstance();
    InputDeviceLayerInstance() = layer;
    return previous;
}

const InputDeviceLayer& GetInputDeviceLayer()
{
    return InputDeviceLayerInstance();
}
