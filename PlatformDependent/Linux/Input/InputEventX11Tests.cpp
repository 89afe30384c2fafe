#include <linux/input-event-codes.h>
#include <map>

#include "PlatformDependent/Linux/Input/InputEventX11.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A layout given as the keysym of each scan code; every other key types
// nothing.
class TableKeyboardLayout : public KeyboardLayout
{
public:
    explicit TableKeyboardLayout(std::map<uint32_t, uint32_t> keysyms) : m_Keysyms(std::move(keysyms)) {}
    uint32_t GetUnmodifiedKeysym(uint32_t scanCode) const override
    {
        auto found = m_Keysyms.find(scanCode);
        return found != m_Keysyms.end() ? found->second : 0;
    }

private:
    std::map<uint32_t, uint32_t> m_Keysyms;
};

// Every key types a non-ASCII character (a Cyrillic letter).
class AllNonAsciiLayout : public KeyboardLayout
{
public:
    uint32_t GetUnmodifiedKeysym(uint32_t) const override { return 0x6c1; }
};

const uint32_t kKeysymEacute = 0xe9;
const uint32_t kKeysymEgrave = 0xe8;
const uint32_t kKeysymDeadCircumflex = 0xfe52;
const uint32_t kKeysymReturn = 0xff0d;
const uint32_t kKeysymF1 = 0xffbe;
const uint32_t kKeysymKeypad1 = 0xffb1;

struct ShellEventFixture
{
    ShellEventFixture()
    {
        // The process-wide table of a desktop without a layout, as the
        // tests' back end has none.
        InitX11ScancodeToSDL(nullptr);
        context.viewHeight = 480;
        context.screenHeight = 600;
    }

    InputEvent Convert(const ShellEvent& event, bool ignoreOutside = true)
    {
        InputEvent e;
        InitInputEventFromShellEvent(e, event, context, ignoreOutside);
        return e;
    }

    static ShellEvent Event(ShellEventType type, float x = 0.0f, float y = 0.0f)
    {
        ShellEvent event;
        event.type = type;
        event.x = x;
        event.y = y;
        return event;
    }
    static ShellEvent Key(ShellEventType type, uint32_t scanCode)
    {
        ShellEvent event;
        event.type = type;
        event.scanCode = scanCode;
        return event;
    }

    ShellInputEventContext context;
};
} // namespace

UNIT_TEST_SUITE(InputEventX11)
{
    TEST(FixedRows_MapTheUSPositionsOfEveryKindOfKey)
    {
        InitX11ScancodeToSDL(nullptr);
        ScancodeTable table;
        BuildX11ScancodeTable(table, nullptr);
        const struct
        {
            uint32_t scanCode;
            int key;
        } cases[] = {
            // clang-format off
            {KEY_A, 'a'},           {KEY_Z, 'z'},          {KEY_Q, 'q'},          {KEY_1, '1'},
            {KEY_0, '0'},           {KEY_GRAVE, '`'},      {KEY_BACKSLASH, '\\'}, {KEY_ENTER, 13},
            {KEY_BACKSPACE, 8},     {KEY_ESC, 27},         {KEY_SPACE, 32},       {KEY_DELETE, 127},
            {KEY_KP0, 256},         {KEY_KP9, 265},        {KEY_KPDOT, 266},      {KEY_KPENTER, 271},
            {KEY_KPEQUAL, 272},     {KEY_UP, 273},         {KEY_LEFT, 276},       {KEY_INSERT, 277},
            {KEY_PAGEDOWN, 281},    {KEY_F1, 282},         {KEY_F12, 293},        {KEY_F15, 296},
            {KEY_NUMLOCK, 300},     {KEY_CAPSLOCK, 301},   {KEY_LEFTSHIFT, 304},  {KEY_RIGHTSHIFT, 303},
            {KEY_LEFTCTRL, 306},    {KEY_RIGHTCTRL, 305},  {KEY_LEFTALT, 308},    {KEY_RIGHTALT, 307},
            {KEY_LEFTMETA, 310},    {KEY_RIGHTMETA, 309},  {KEY_SYSRQ, 316},      {KEY_POWER, 320},
            // Keys without a row: none, the ISO key beside left shift, F16.
            {0, 0},                 {KEY_102ND, 0},        {KEY_F16, 0},          {255, 0},
            // clang-format on
        };
        for (const auto& entry : cases)
            CHECK_EQUAL(entry.key, table[entry.scanCode]);
        for (const auto& entry : cases)
            CHECK_EQUAL(entry.key, MapX11ScancodeToSDL(static_cast<int>(entry.scanCode)));
    }

    TEST(MapX11ScancodeToSDL_CodesOutsideTheTable_AreNoKey)
    {
        InitX11ScancodeToSDL(nullptr);
        CHECK_EQUAL(0, MapX11ScancodeToSDL(-1));
        CHECK_EQUAL(0, MapX11ScancodeToSDL(256));
        CHECK_EQUAL(0, MapX11ScancodeToSDL(100000));
    }

    TEST(Layout_CharacterKeysFollowIt_KeypadAndControlKeysDoNot)
    {
        // An AZERTY-like layout: a and q swapped, an ampersand on 1, two
        // accented letters, a circumflex dead key, and keysyms for Return,
        // F1 and the keypad.
        TableKeyboardLayout layout({{KEY_Q, 'a'},
                                    {KEY_A, 'q'},
                                    {KEY_1, '&'},
                                    {KEY_7, kKeysymEgrave},
                                    {KEY_2, kKeysymEacute},
                                    {KEY_LEFTBRACE, kKeysymDeadCircumflex},
                                    {KEY_ENTER, kKeysymReturn},
                                    {KEY_F1, kKeysymF1},
                                    {KEY_KP1, kKeysymKeypad1}});
        ScancodeTable table;
        BuildX11ScancodeTable(table, &layout);
        CHECK_EQUAL('a', table[KEY_Q]);
        CHECK_EQUAL('q', table[KEY_A]);
        CHECK_EQUAL('&', table[KEY_1]);
        // World codes in scan-code order: KEY_2 (3) before KEY_7 (8).
        CHECK_EQUAL(160, table[KEY_2]);
        CHECK_EQUAL(161, table[KEY_7]);
        CHECK_EQUAL('^', table[KEY_LEFTBRACE]);
        CHECK_EQUAL(13, table[KEY_ENTER]);
        CHECK_EQUAL(282, table[KEY_F1]);
        CHECK_EQUAL(257, table[KEY_KP1]);
        // Keys the layout gives nothing keep their rows.
        CHECK_EQUAL('w', table[KEY_W]);
    }

    TEST(Layout_WorldCodes_EndAt255_LaterKeysKeepTheirRows)
    {
        AllNonAsciiLayout layout;
        ScancodeTable table;
        BuildX11ScancodeTable(table, &layout);
        int highest = 0, worldKeys = 0;
        for (uint32_t scanCode = 1; scanCode < kScancodeTableSize; ++scanCode)
            if (table[scanCode] >= kKeyFirstWorld && table[scanCode] <= 255)
            {
                ++worldKeys;
                highest = table[scanCode] > highest ? table[scanCode] : highest;
            }
        CHECK_EQUAL(96, worldKeys);
        CHECK_EQUAL(255, highest);
        CHECK_EQUAL(kKeyFirstWorld, table[KEY_ESC]); // the lowest scan code first
        CHECK_EQUAL(256, table[KEY_KP0]);            // the keypad never changes
        CHECK_EQUAL(309, table[KEY_RIGHTMETA]);      // past the world codes: its row
    }

    TEST(KeysymToKeyCharacter_DeadKeysGiveTheirSpacingCharacter)
    {
        CHECK_EQUAL(uint32_t('^'), KeysymToKeyCharacter(kKeysymDeadCircumflex));
        CHECK_EQUAL(uint32_t('`'), KeysymToKeyCharacter(0xfe50));
        CHECK_EQUAL(0xa8u, KeysymToKeyCharacter(0xfe57)); // diaeresis
        CHECK_EQUAL(uint32_t('a'), KeysymToKeyCharacter('a'));
        CHECK_EQUAL(0x20acu, KeysymToKeyCharacter(0x20ac)); // EuroSign
        CHECK_EQUAL(0u, KeysymToKeyCharacter(kKeysymF1));
    }

    TEST(ConvertX11ModifierFlags_MapsEachBit)
    {
        const struct
        {
            uint32_t shell;
            int engine;
        } cases[] = {
            {0, 0},
            {kShellModifierShift, InputEvent::kShift},
            {kShellModifierControl, InputEvent::kControl},
            {kShellModifierAlt, InputEvent::kAlt},
            {kShellModifierCommand, InputEvent::kCommand},
            {kShellModifierCapsLock, InputEvent::kCapsLock},
            {kShellModifierShift | kShellModifierCommand | kShellModifierCapsLock,
             InputEvent::kShift | InputEvent::kCommand | InputEvent::kCapsLock},
            {0x80000000u, 0}, // unknown bits are dropped
        };
        for (const auto& entry : cases)
            CHECK_EQUAL(entry.engine, ConvertX11ModifierFlags(entry.shell));
    }

    TEST_FIXTURE(ShellEventFixture, MouseDown_RoundsIntoTheView_WithItsClickCount)
    {
        context.clickCount = 2;
        ShellEvent press = Event(kShellEventMouseButtonDown, 10.4f, 20.6f);
        press.mouseButton = 1;
        const InputEvent e = Convert(press);
        CHECK_EQUAL(int(InputEvent::kMouseDown), e.type);
        CHECK_EQUAL(10.0f, e.mousePosition.x);
        CHECK_EQUAL(21.0f, e.mousePosition.y);
        CHECK_EQUAL(1, e.button);
        CHECK_EQUAL(2, e.clickCount);
        CHECK_EQUAL(1.0f, e.pressure);
        CHECK_EQUAL(0.0f, e.delta.x);
    }

    TEST_FIXTURE(ShellEventFixture, MouseDownAboveTheView_IsIgnoredOnlyWhenAsked)
    {
        const ShellEvent press = Event(kShellEventMouseButtonDown, 5.0f, -3.0f);
        CHECK_EQUAL(int(InputEvent::kIgnore), Convert(press, true).type);
        const InputEvent kept = Convert(press, false);
        CHECK_EQUAL(int(InputEvent::kMouseDown), kept.type);
        CHECK(kept.mousePosition.y < 0.0f);
    }

    TEST_FIXTURE(ShellEventFixture, ClickCounts_UpIsOne_MoveIsZero)
    {
        context.clickCount = 3;
        CHECK_EQUAL(1, Convert(Event(kShellEventMouseButtonUp, 1, 1)).clickCount);
        CHECK_EQUAL(0, Convert(Event(kShellEventMouseMoved, 1, 1)).clickCount);
    }

    TEST_FIXTURE(ShellEventFixture, Motion_IsAMoveOrWithAButtonHeldADrag_WithItsDelta)
    {
        ShellEvent motion = Event(kShellEventMouseMoved, 3, 4);
        motion.deltaX = 2.0f;
        motion.deltaY = -1.0f;
        InputEvent e = Convert(motion);
        CHECK_EQUAL(int(InputEvent::kMouseMove), e.type);
        CHECK_EQUAL(2.0f, e.delta.x);
        CHECK_EQUAL(-1.0f, e.delta.y);
        context.mouseButtonHeld = true;
        CHECK_EQUAL(int(InputEvent::kMouseDrag), Convert(motion).type);
    }

    TEST_FIXTURE(ShellEventFixture, PointerWithoutAView_UsesTheFlippedInputManagerPosition)
    {
        context.viewHeight = -1;
        context.inputMousePosition = Vector2f(30.0f, 100.0f);
        const InputEvent e = Convert(Event(kShellEventMouseButtonDown, 999, 999));
        CHECK_EQUAL(30.0f, e.mousePosition.x);
        CHECK_EQUAL(500.0f, e.mousePosition.y); // 600 - 100
    }

    TEST_FIXTURE(ShellEventFixture, Scroll_IsNegated_AndATinyOneIgnored)
    {
        ShellEvent scroll = Event(kShellEventScroll);
        scroll.deltaX = 0.5f;
        scroll.deltaY = -2.0f;
        InputEvent e = Convert(scroll);
        CHECK_EQUAL(int(InputEvent::kScrollWheel), e.type);
        CHECK_EQUAL(-0.5f, e.delta.x);
        CHECK_EQUAL(2.0f, e.delta.y);
        scroll.deltaX = 1e-7f;
        scroll.deltaY = -1e-6f;
        CHECK_EQUAL(int(InputEvent::kIgnore), Convert(scroll).type);
        scroll.deltaY = 2e-6f;
        CHECK_EQUAL(int(InputEvent::kScrollWheel), Convert(scroll).type);
    }

    TEST_FIXTURE(ShellEventFixture, KeyEvents_CarryTheKeyCode_SanitisedAsTheEngineWants)
    {
        const struct
        {
            uint32_t scanCode;
            int keyCode;
            bool functionKey;
        } cases[] = {
            {KEY_UP, 273, true},      {KEY_PAGEUP, 280, true}, {KEY_F5, 286, true},
            {KEY_BACKSPACE, 8, true}, {KEY_DELETE, 127, true}, {KEY_INSERT, 277, false},
            {KEY_KP5, 261, false},    {KEY_ENTER, 13, false},  {KEY_A, 'a', false},
        };
        for (const auto& entry : cases)
        {
            const InputEvent e = Convert(Key(kShellEventKeyDown, entry.scanCode));
            CHECK_EQUAL(int(InputEvent::kKeyDown), e.type);
            CHECK_EQUAL(entry.keyCode, int(e.keyCode));
            CHECK_EQUAL(entry.functionKey, (e.modifiers & InputEvent::kFunctionKey) != 0);
            CHECK_EQUAL(0, int(e.character));
        }
    }

    TEST_FIXTURE(ShellEventFixture, KeyEvents_ModifiersAreTheStateNow_RepeatAndBackEndCodesKept)
    {
        context.modifierState = kShellModifierShift | kShellModifierCapsLock;
        ShellEvent key = Key(kShellEventKeyUp, KEY_B);
        key.modifiers = kShellModifierControl; // what the event carried is not used
        InputEvent e = Convert(key);
        CHECK_EQUAL(int(InputEvent::kKeyUp), e.type);
        CHECK_EQUAL(InputEvent::kShift | InputEvent::kCapsLock, e.modifiers);
        key.type = kShellEventKeyDown;
        key.isRepeat = true;
        CHECK(Convert(key).keyRepeat);
        // A back end that gives an engine key code keeps it.
        key.keyCode = 300;
        CHECK_EQUAL(300, int(Convert(key).keyCode));
        // A non-pointer event is placed at the flipped input manager position.
        context.inputMousePosition = Vector2f(4.0f, 80.0f);
        CHECK_EQUAL(400.0f, Convert(key).mousePosition.y);
    }

    TEST_FIXTURE(ShellEventFixture, OtherShellEvents_AreIgnored)
    {
        const ShellEventType types[] = {kShellEventFrameTimer, kShellEventText, kShellEventWindowResized,
                                        kShellEventCompositionChanged};
        for (ShellEventType type : types)
            CHECK_EQUAL(int(InputEvent::kIgnore), Convert(Event(type)).type);
        CHECK_EQUAL(int(InputEvent::kMouseEnterWindow), Convert(Event(kShellEventMouseEntered)).type);
        CHECK_EQUAL(int(InputEvent::kMouseLeaveWindow), Convert(Event(kShellEventMouseExited)).type);
    }

    TEST(RepaintAndCommandEvents_AreAtTheFlippedPosition)
    {
        const InputEvent repaint = MakeRepaintEvent(Vector2f(5.0f, 10.0f), 100);
        CHECK_EQUAL(int(InputEvent::kRepaint), repaint.type);
        CHECK_EQUAL(90.0f, repaint.mousePosition.y);
        const InputEvent command = MakeCommandStringEvent("Copy", true, Vector2f(5.0f, 10.0f), 100);
        CHECK_EQUAL(int(InputEvent::kExecuteCommand), command.type);
        CHECK_EQUAL("Copy", command.GetCommandName());
        CHECK_EQUAL(90.0f, command.mousePosition.y);
        CHECK_EQUAL(int(InputEvent::kValidateCommand),
                    MakeCommandStringEvent("Paste", false, Vector2f(0.0f, 0.0f), 1).type);
    }

    TEST(MouseClickCounter_CountsOnlyQuickNearbyPressesOfOneButton)
    {
        const uint64_t ms = 1000000ull;
        MouseClickCounter counter;
        CHECK_EQUAL(1, counter.OnButtonDown(0, 10, 10, 1000 * ms));
        CHECK_EQUAL(2, counter.OnButtonDown(0, 12, 9, 1300 * ms));
        CHECK_EQUAL(3, counter.OnButtonDown(0, 12, 9, 1800 * ms)); // 500 ms: still in time
        CHECK_EQUAL(1, counter.OnButtonDown(0, 12, 9, 2301 * ms)); // too late
        CHECK_EQUAL(1, counter.OnButtonDown(1, 12, 9, 2400 * ms)); // another button
        CHECK_EQUAL(1, counter.OnButtonDown(1, 20, 9, 2500 * ms)); // too far
        counter.Reset();
        CHECK_EQUAL(1, counter.OnButtonDown(1, 20, 9, 2600 * ms));
    }
}
