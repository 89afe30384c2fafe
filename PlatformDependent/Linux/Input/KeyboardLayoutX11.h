#pragma once

#include "PlatformDependent/Linux/Input/InputEventX11.h"

// The keyboard layout the X server uses for its core keyboard, read through
// xkbcommon over the shell's display connection (ShellPlatform::
// GetNativeDisplay). Its keysyms are those of the layout group in effect
// when it was read, without modifiers.
class X11KeyboardLayout : public KeyboardLayout
{
public:
    // Reads the layout; IsValid is false when the display has none (or is
    // not an X display).
    explicit X11KeyboardLayout(void* xlibDisplay);
    ~X11KeyboardLayout() override;
    X11KeyboardLayout(const X11KeyboardLayout&) = delete;
    X11KeyboardLayout& operator=(const X11KeyboardLayout&) = delete;

    bool IsValid() const { return m_State != nullptr; }
    uint32_t GetUnmodifiedKeysym(uint32_t scanCode) const override;

private:
    struct xkb_context* m_Context;
    struct xkb_keymap* m_Keymap;
    struct xkb_state* m_State;
};

// The desktop's layout for the key table: the input platform's X display's
// when it has one, else null (the fixed rows alone). Read once.
const KeyboardLayout* GetDesktopKeyboardLayout();
