#include "PlatformDependent/Linux/Shell/X11ShellPlatformImpl.h"

#include <algorithm>

namespace
{
// The refresh rate of a mode in Hz from its timings; 0 when they say none.
float X11ModeRefreshRate(const XRRModeInfo& mode)
{
    double vTotal = mode.vTotal;
    if ((mode.modeFlags & RR_DoubleScan) != 0)
        vTotal *= 2.0;
    if ((mode.modeFlags & RR_Interlace) != 0)
        vTotal /= 2.0;
    if (mode.hTotal == 0 || vTotal == 0.0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * vTotal));
}

const XRRModeInfo* X11FindMode(const XRRScreenResources* resources, RRMode id)
{
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].id == id)
            return &resources->modes[i];
    return nullptr;
}
} // namespace

void X11ShellPlatform::Impl::ReadDisplays()
{
    displays.clear();
    XRRScreenResources* resources = hasRandR ? XRRGetScreenResourcesCurrent(display, root) : nullptr;
    int monitorCount = 0;
    XRRMonitorInfo* monitors = resources != nullptr ? XRRGetMonitors(display, root, True, &monitorCount) : nullptr;
    for (int m = 0; m < monitorCount; ++m)
    {
        const XRRMonitorInfo& monitor = monitors[m];
        X11ShellDisplay entry;
        entry.info.x = monitor.x;
        entry.info.y = monitor.y;
        entry.info.width = monitor.width;
        entry.info.height = monitor.height;
        entry.info.primary = monitor.primary != 0;
        entry.widthMillimetres = monitor.mwidth;
        entry.heightMillimetres = monitor.mheight;
        if (monitor.noutput > 0)
        {
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, monitor.outputs[0]);
            if (output != nullptr)
            {
                for (int i = 0; i < output->nmode; ++i)
                {
                    const XRRModeInfo* mode = X11FindMode(resources, output->modes[i]);
                    if (mode == nullptr)
                        continue;
                    ShellDisplayMode shellMode;
                    shellMode.width = static_cast<int>(mode->width);
                    shellMode.height = static_cast<int>(mode->height);
                    shellMode.refreshRate = X11ModeRefreshRate(*mode);
                    shellMode.bitsPerPixel = DefaultDepth(display, screen);
                    entry.modes.push_back(shellMode);
                }
                if (output->crtc != 0)
                {
                    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc);
                    if (crtc != nullptr)
                    {
                        if (const XRRModeInfo* current = X11FindMode(resources, crtc->mode))
                            entry.info.refreshRate = X11ModeRefreshRate(*current);
                        XRRFreeCrtcInfo(crtc);
                    }
                }
                XRRFreeOutputInfo(output);
            }
        }
        displays.push_back(entry);
    }
    if (monitors != nullptr)
        XRRFreeMonitors(monitors);
    if (resources != nullptr)
        XRRFreeScreenResources(resources);

    if (displays.empty())
    {
        // No XRandR monitors: the screen is the one display, in its one mode.
        X11ShellDisplay entry;
        entry.info.width = DisplayWidth(display, screen);
        entry.info.height = DisplayHeight(display, screen);
        entry.info.primary = true;
        entry.widthMillimetres = DisplayWidthMM(display, screen);
        entry.heightMillimetres = DisplayHeightMM(display, screen);
        ShellDisplayMode mode;
        mode.width = entry.info.width;
        mode.height = entry.info.height;
        mode.bitsPerPixel = DefaultDepth(display, screen);
        entry.modes.push_back(mode);
        displays.push_back(entry);
    }
    // Primary first; the others keep the server's order.
    std::stable_partition(displays.begin(), displays.end(), [](const X11ShellDisplay& d) { return d.info.primary; });
    if (!displays.front().info.primary)
        displays.front().info.primary = true;
    for (size_t i = 1; i < displays.size(); ++i)
        displays[i].info.primary = false;
}

int X11ShellPlatform::GetDisplayCount() const
{
    return m_Impl != nullptr ? static_cast<int>(m_Impl->displays.size()) : 0;
}

bool X11ShellPlatform::GetDisplayInfo(int index, ShellDisplayInfo& info) const
{
    if (m_Impl == nullptr || index < 0 || index >= GetDisplayCount())
        return false;
    info = m_Impl->displays[static_cast<size_t>(index)].info;
    return true;
}

bool X11ShellPlatform::GetDisplayModes(int index, std::vector<ShellDisplayMode>& modes) const
{
    modes.clear();
    if (m_Impl == nullptr || index < 0 || index >= GetDisplayCount())
        return false;
    modes = m_Impl->displays[static_cast<size_t>(index)].modes;
    return true;
}

bool X11ShellPlatform::GetDisplayPhysicalSize(int index, int& widthMillimetres, int& heightMillimetres) const
{
    if (m_Impl == nullptr || index < 0 || index >= GetDisplayCount())
        return false;
    const X11ShellDisplay& entry = m_Impl->displays[static_cast<size_t>(index)];
    widthMillimetres = entry.widthMillimetres;
    heightMillimetres = entry.heightMillimetres;
    return true;
}
