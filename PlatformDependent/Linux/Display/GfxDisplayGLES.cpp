#include "PlatformDependent/Linux/Display/GfxDisplayGLES.h"

#include "PlatformDependent/Linux/Display/DisplayManagerLinux.h"
#include "PlatformDependent/Linux/Display/GfxDisplayContextLayerGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
GfxDisplayContextLayer* s_GfxDisplayContextLayer = nullptr;
const char* const kSecondaryDisplayTitle = "Kavex Secondary Display";
} // namespace

GfxDisplayContextLayer* SetGfxDisplayContextLayer(GfxDisplayContextLayer* layer)
{
    GfxDisplayContextLayer* previous = s_GfxDisplayContextLayer;
    s_GfxDisplayContextLayer = layer;
    return previous;
}

GfxDisplayContextLayer* GetGfxDisplayContextLayer()
{
    return s_GfxDisplayContextLayer != nullptr ? s_GfxDisplayContextLayer : &GetGLDisplayContextLayer();
}

GfxDisplayGLES::GfxDisplayGLES()
    : m_Index(0), m_Width(0), m_Height(0), m_Context(nullptr), m_Window(kInvalidShellWindow), m_ScreenNumber(0), m_X(0),
      m_Y(0), m_Platform(nullptr)
{
}

GfxDisplayGLES::~GfxDisplayGLES()
{
    DestroyContext();
    if (m_Window != kInvalidShellWindow && m_Platform != nullptr)
        m_Platform->DestroyShellWindow(m_Window);
    m_Window = kInvalidShellWindow;
}

void GfxDisplayGLES::DestroyContext()
{
    if (m_Context == nullptr)
        return;
    if (GfxDisplayContextLayer* layer = GetGfxDisplayContextLayer())
    {
        std::string error;
        if (!layer->DestroyContext(m_Context, error))
            printf_console("GfxDisplayGLES: DestroyContext failed: %s!\n", error.c_str());
    }
    m_Context = nullptr;
}

bool GfxDisplayGLES::Activate(const DisplayDevice* device, unsigned index)
{
    if (m_Window != kInvalidShellWindow)
        return false;
    GfxDisplayContextLayer* layer = GetGfxDisplayContextLayer();
    ShellPlatform* platform = GetDisplayManagerLinuxSetup().platform;
    if (device == nullptr || layer == nullptr || platform == nullptr)
        return false;

    const uint32_t selectedDisplay = layer->GetSelectedDisplay();
    m_Width = static_cast<uint32_t>(device->renderingWidth);
    m_Height = static_cast<uint32_t>(device->renderingHeight);
    m_Index = index;
    m_ScreenNumber = device->screenNumber;
    m_X = device->x;
    m_Y = device->y;
    layer->SetDisplayID(m_ScreenNumber);

    m_Context = layer->MakeNewContext(static_cast<int>(m_Width), static_cast<int>(m_Height));
    if (m_Context == nullptr)
    {
        layer->SetDisplayID(selectedDisplay);
        return false;
    }
    m_Platform = platform;
    // Unlike a desktop that always hands out windows, the back end may
    // refuse one: the display then stays inactive, without a context.
    if (!InitializeWindow() || !layer->AttachContextToWindow(m_Context, platform->GetNativeWindow(m_Window)))
    {
        DestroyContext();
        if (m_Window != kInvalidShellWindow)
            platform->DestroyShellWindow(m_Window);
        m_Window = kInvalidShellWindow;
        layer->SetDisplayID(selectedDisplay);
        layer->ActivateMainContext();
        return false;
    }
    layer->ActivateContext(m_Context);
    layer->SetDisplayID(selectedDisplay);
    layer->ActivateMainContext();
    return true;
}

bool GfxDisplayGLES::InitializeWindow()
{
    ShellPlatform* platform = m_Platform != nullptr ? m_Platform : GetDisplayManagerLinuxSetup().platform;
    if (platform == nullptr)
        return false;
    ShellWindowDesc desc;
    desc.width = static_cast<int>(m_Width);
    desc.height = static_cast<int>(m_Height);
    desc.borderless = true;
    desc.title = kSecondaryDisplayTitle;
    const ShellWindowId window = platform->CreateShellWindow(desc);
    if (window == kInvalidShellWindow)
        return false;
    if (m_Index != 0)
        platform->SetWindowPosition(window, m_X, m_Y);
    m_Platform = platform;
    m_Window = window;
    return true;
}

bool GfxDisplayGLES::Setup(GfxDevice& device)
{
    if (m_Window == kInvalidShellWindow)
        return false;
    GetGfxDisplayContextLayer()->ActivateContext(m_Context);
    device.SetViewport(RectInt(0, 0, static_cast<int>(m_Width), static_cast<int>(m_Height)));
    return true;
}

bool GfxDisplayGLES::Present(GfxDevice& device)
{
    (void)device;
    if (m_Window == kInvalidShellWindow)
        return false;
    GfxDisplayContextLayer* layer = GetGfxDisplayContextLayer();
    const bool activated = layer->ActivateContext(m_Context);
    layer->FlushContext(m_Context);
    return activated;
}

GfxDisplayGL* CreateGfxDisplayGL()
{
    return KAVEX_NEW(GfxDisplayGLES, kMemGfxDevice)();
}
