#include "Runtime/GfxDevice/opengles/DisplayManagerGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/GfxDisplayContextLayer.h"
#include "Runtime/GfxDevice/opengles/GfxDisplayGL.h"
#include "Runtime/Graphics/Display/DisplayManager.h"

void DisplayManagerGLES::Initialize()
{
    Cleanup();
    const int count = KavexDisplayManager_DisplayCount();
    m_Displays.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int i = 0; i < count; ++i)
        m_Displays.push_back(CreateGfxDisplayGL());
}

bool DisplayManagerGLES::Activate(unsigned index)
{
    if (index >= m_Displays.size())
        return false;
    const DisplayDevice* device = KavexDisplayManager_GetDisplayDeviceAt(static_cast<int>(index));
    if (device == nullptr || !device->available || device->isMainScreen)
        return false;
    return m_Displays[index]->Activate(device, index);
}

bool DisplayManagerGLES::Setup(GfxDevice& device, unsigned index)
{
    return index < m_Displays.size() && m_Displays[index]->Setup(device);
}

int DisplayManagerGLES::Present(GfxDevice& device)
{
    int presented = 0;
    for (GfxDisplayGL* display : m_Displays)
        if (display->Present(device))
            ++presented;
    if (presented > 0)
        if (GfxDisplayContextLayer* layer = GetGfxDisplayContextLayer())
            layer->ActivateMainContext();
    return presented;
}

void DisplayManagerGLES::Cleanup()
{
    for (GfxDisplayGL* display : m_Displays)
        KAVEX_DELETE(display, kMemGfxDevice);
    m_Displays.clear();
}
