// The X server's layout as the key table reads it. These tests switch the
// server's layout, so they only run on a server of their own: the
// "NativeTests.X11KeyboardLayout" entry starts a virtual one and sets
// KAVEX_REQUIRE_X11 (a missing display then fails); anywhere else they
// check nothing and leave the user's desktop alone.
#include <X11/Xlib.h>
#include <cstdlib>
#include <linux/input-event-codes.h>
#include <string>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "PlatformDependent/Linux/Input/KeyboardLayoutX11.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct X11DisplayFixture
{
    X11DisplayFixture()
        : required(getenv("KAVEX_REQUIRE_X11") != nullptr),
          display(required && getenv("DISPLAY") != nullptr ? XOpenDisplay(nullptr) : nullptr)
    {
    }
    ~X11DisplayFixture()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    // Switches the server's layout (xkeyboard-config's names).
    bool SetLayout(const char* layout)
    {
        const std::string command = std::string("setxkbmap ") + layout + " >/dev/null 2>&1";
        const bool switched = system(command.c_str()) == 0;
        XSync(display, False);
        return switched;
    }

    bool required;
    Display* display;
};
} // namespace

INTEGRATION_TEST_SUITE(X11KeyboardLayout)
{
    TEST_FIXTURE(X11DisplayFixture, USLayout_GivesTheUnmodifiedKeysyms)
    {
        CHECK(display != nullptr || !required);
        if (display == nullptr)
            return;
        CHECK(SetLayout("us"));
        X11KeyboardLayout layout(display);
        CHECK(layout.IsValid());
        CHECK_EQUAL(uint32_t(XKB_KEY_a), layout.GetUnmodifiedKeysym(KEY_A));
        CHECK_EQUAL(uint32_t(XKB_KEY_1), layout.GetUnmodifiedKeysym(KEY_1));
        CHECK_EQUAL(uint32_t(XKB_KEY_Return), layout.GetUnmodifiedKeysym(KEY_ENTER));
        CHECK_EQUAL(uint32_t(XKB_KEY_Shift_R), layout.GetUnmodifiedKeysym(KEY_RIGHTSHIFT));
        ScancodeTable table;
        BuildX11ScancodeTable(table, &layout);
        CHECK_EQUAL('a', table[KEY_A]);
        CHECK_EQUAL(';', table[KEY_SEMICOLON]);
        CHECK_EQUAL(13, table[KEY_ENTER]);
        CHECK_EQUAL(303, table[KEY_RIGHTSHIFT]);
        CHECK_EQUAL(257, table[KEY_KP1]);
    }

    TEST_FIXTURE(X11DisplayFixture, FrenchLayout_MovesLettersAndGivesWorldCodes)
    {
        CHECK(display != nullptr || !required);
        if (display == nullptr)
            return;
        CHECK(SetLayout("fr"));
        X11KeyboardLayout layout(display);
        SetLayout("us");
        CHECK(layout.IsValid());
        ScancodeTable table;
        BuildX11ScancodeTable(table, &layout);
        CHECK_EQUAL('a', table[KEY_Q]);
        CHECK_EQUAL('q', table[KEY_A]);
        CHECK_EQUAL('&', table[KEY_1]);
        CHECK_EQUAL(160, table[KEY_2]);         // é, the first non-ASCII key
        CHECK_EQUAL('^', table[KEY_LEFTBRACE]); // the circumflex dead key
        CHECK_EQUAL(256, table[KEY_KP0]);
    }
}
