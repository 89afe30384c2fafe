#pragma once

#include <vector>

class GfxDevice;
class GfxDisplayGL;

// The GL device's table of secondary displays: one window-and-context
// record per entry of the display table, activated on request, made the
// render target while a display is drawn and presented after each frame.
// Display 0 is the player window, which the device presents itself. Main
// thread only.
class DisplayManagerGLES
{
public:
    DisplayManagerGLES() {}
    ~DisplayManagerGLES() { Cleanup(); }
    DisplayManagerGLES(const DisplayManagerGLES&) = delete;
    DisplayManagerGLES& operator=(const DisplayManagerGLES&) = delete;

    // Makes one record per display of the table (KavexDisplayManager_
    // DisplayCount), dropping any made before.
    void Initialize();
    // Activates the record of a display that exists, is available and is
    // not the main screen (the screen of the player window, which renders
    // there already); false otherwise or when activation failed.
    bool Activate(unsigned index);
    // Makes an activated display the device's render target; false for an
    // index without a window.
    bool Setup(GfxDevice& device, unsigned index);
    // Presents every activated display; when any was presented the main
    // context is made current again. Returns how many were presented.
    int Present(GfxDevice& device);
    // Destroys every record (windows and contexts).
    void Cleanup();

    int GetDisplayCount() const { return static_cast<int>(m_Displays.size()); }
    const GfxDisplayGL* GetDisplay(unsigned index) const
    {
        return index < m_Displays.size() ? m_Displays[index] : nullptr;
    }

private:
    std::vector<GfxDisplayGL*> m_Displays; // owned
};
