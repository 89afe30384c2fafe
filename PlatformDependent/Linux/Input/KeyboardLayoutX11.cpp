#include "PlatformDependent/Linux/Input/KeyboardLayoutX11.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "PlatformDependent/Linux/Input/InputShellContext.h"

namespace
{
// X key codes are the Linux input event codes plus 8.
const uint32_t kX11KeycodeOffset = 8;
} // namespace

X11KeyboardLayout::X11KeyboardLayout(void* xlibDisplay) : m_Context(nullptr), m_Keymap(nullptr), m_State(nullptr)
{
    if (xlibDisplay == nullptr)
        return;
    xcb_connection_t* connection = XGetXCBConnection(static_cast<Display*>(xlibDisplay));
    if (connection == nullptr ||
        !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return;
    m_Context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (m_Context == nullptr)
        return;
    m_Keymap = xkb_x11_keymap_new_from_device(m_Context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (m_Keymap == nullptr)
        return;
    xkb_state* current = xkb_x11_state_new_from_device(m_Keymap, connection, device);
    if (current == nullptr)
        return;
    // The group in effect, without any modifier held or latched.
    const xkb_layout_index_t group = xkb_state_serialize_layout(current, XKB_STATE_LAYOUT_EFFECTIVE);
    xkb_state_unref(current);
    m_State = xkb_state_new(m_Keymap);
    if (m_State != nullptr)
        xkb_state_update_mask(m_State, 0, 0, 0, 0, 0, group);
}

X11KeyboardLayout::~X11KeyboardLayout()
{
    if (m_State != nullptr)
        xkb_state_unref(m_State);
    if (m_Keymap != nullptr)
        xkb_keymap_unref(m_Keymap);
    if (m_Context != nullptr)
        xkb_context_unref(m_Context);
}

uint32_t X11KeyboardLayout::GetUnmodifiedKeysym(uint32_t scanCode) const
{
    if (m_State == nullptr)
        return 0;
    return xkb_state_key_get_one_sym(m_State, scanCode + kX11KeycodeOffset);
}

const KeyboardLayout* GetDesktopKeyboardLayout()
{
    static X11KeyboardLayout* s_Layout = nullptr;
    static bool s_Read = false;
    if (!s_Read)
    {
        ShellPlatform* platform = GetInputShellPlatform();
        void* display = platform != nullptr ? platform->GetNativeDisplay() : nullptr;
        if (display != nullptr)
        {
            s_Read = true;
            s_Layout = new X11KeyboardLayout(display);
        }
    }
    return s_Layout != nullptr && s_Layout->IsValid() ? s_Layout : nullptr;
}
