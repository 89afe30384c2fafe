#include <vector>

#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "PlatformDependent/Linux/Input/LegacyInput.h"
#include "PlatformDependent/Linux/Input/UnicodeInputView.h"
#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// One GUI event as the tests compare them: type, key code, character.
struct SentEvent
{
    int type;
    int keyCode;
    int character;
    bool operator==(const SentEvent& other) const
    {
        return type == other.type && keyCode == other.keyCode && character == other.character;
    }
};

const int kTextKeyDown = InputEvent::kKeyDown;
const int kTextKeyUp = InputEvent::kKeyUp;

// A view over a queue and an input manager of the test's own.
struct TextInputFixture : ObjectTestFixture
{
    TextInputFixture() : view(&queue, input) {}

    // The key event of a press as the routing builds it.
    static InputEvent Key(int keyCode, int type = InputEvent::kKeyDown, int modifiers = 0)
    {
        InputEvent e;
        e.type = type;
        e.keyCode = static_cast<uint16_t>(keyCode);
        e.modifiers = modifiers;
        SanitizeKeyEvent(e);
        return e;
    }

    std::vector<SentEvent> Sent()
    {
        std::vector<SentEvent> sent;
        InputEvent e;
        while (queue.PopEvent(e))
            sent.push_back({e.type, e.keyCode, e.character});
        return sent;
    }

    void EnableComposition() { input->SetIMECompositionMode(InputManager::kIMECompositionOn); }

    InputManager* input = Make<InputManager>();
    GUIEventManager queue;
    UnicodeInputView view;
};

// The input layer's platform for the test, given back afterwards.
struct ClipboardFixture
{
    ClipboardFixture() : previous(GetInputShellPlatform())
    {
        platform.Initialize();
        SetInputShellPlatform(&platform);
    }
    ~ClipboardFixture() { SetInputShellPlatform(previous); }

    FakeShellPlatform platform;
    ShellPlatform* previous;
};
} // namespace

UNIT_TEST_SUITE(UnicodeInputView)
{
    TEST_FIXTURE(TextInputFixture, TypingWithoutComposition_SendsTheKeyEventThenTheCharacterEvent)
    {
        view.KeyDown(Key('a'));
        view.InsertCommittedText("a", 0);
        const std::vector<SentEvent> expected = {{kTextKeyDown, 'a', 0}, {kTextKeyDown, 0, 'a'}};
        CHECK(expected == Sent());
    }

    TEST_FIXTURE(TextInputFixture, TypingWithTheCommandKey_SendsOnlyTheKeyEvent)
    {
        view.KeyDown(Key('a', kTextKeyDown, InputEvent::kCommand));
        view.InsertCommittedText("a", InputEvent::kCommand);
        const std::vector<SentEvent> expected = {{kTextKeyDown, 'a', 0}};
        CHECK(expected == Sent());
    }

    TEST_FIXTURE(TextInputFixture, KeyUp_IsOneEventWithoutCharacter)
    {
        InputEvent up = Key('x', kTextKeyUp);
        up.character = 'x';
        CHECK(view.KeyUp(up));
        const std::vector<SentEvent> expected = {{kTextKeyUp, 'x', 0}};
        CHECK(expected == Sent());
    }

    TEST_FIXTURE(TextInputFixture, CommittedCharacters_AreSanitisedAsKeyCharacters)
    {
        const struct
        {
            const char* text;
            int modifiers;
            std::vector<SentEvent> expected;
        } cases[] = {
            {"\r", 0, {{kTextKeyDown, 0, 10}}},
            {"\t", 0, {{kTextKeyDown, 0, 9}}},
            {"\b", 0, {}},
            {"\x7f", 0, {}},
            {"\x01", InputEvent::kControl, {}},
            {"\xE2\x82\xAC", InputEvent::kShift, {{kTextKeyDown, 0, 0x20AC}}},
            // A character outside the basic plane is two units.
            {"\xF0\x9F\x98\x80", 0, {{kTextKeyDown, 0, 0xD83D}, {kTextKeyDown, 0, 0xDE00}}},
            {"\xC3", 0, {}}, // cut-off UTF-8
        };
        for (const auto& entry : cases)
        {
            view.InsertCommittedText(entry.text, entry.modifiers);
            CHECK(entry.expected == Sent());
        }
    }

    TEST_FIXTURE(TextInputFixture, WithComposition_PlainTypingIsTheKeyEventThenTheCharacters)
    {
        EnableComposition();
        view.KeyDown(Key('a'));
        view.InsertCommittedText("a", 0);
        const std::vector<SentEvent> expected = {{kTextKeyDown, 'a', 0}, {kTextKeyDown, 0, 'a'}};
        CHECK(expected == Sent());
        // An arrow outside a composition is a whole key event.
        view.KeyDown(Key(kKeyUpArrow));
        const std::vector<SentEvent> arrow = {{kTextKeyDown, kKeyUpArrow, 0}};
        CHECK(arrow == Sent());
    }

    TEST_FIXTURE(TextInputFixture, WhileComposing_TheInputMethodOwnsThePress)
    {
        EnableComposition();
        view.SetMarkedText("\xE3\x81\x8B"); // "ka"
        view.KeyDown(Key(kKeyUpArrow));     // the input method moves in its composition
        CHECK(Sent().empty());
        view.KeyDown(Key('k'));
        const std::vector<SentEvent> letter = {{kTextKeyDown, 'k', 0}};
        CHECK(letter == Sent());
        // A backspace that edits the composition: no key code, no commit.
        view.KeyDown(Key(kKeyBackspace));
        const std::vector<SentEvent> edit = {{kTextKeyDown, 0, 0}};
        CHECK(edit == Sent());
        CHECK(view.HasMarkedText());
        CHECK_EQUAL("\xE3\x81\x8B", input->GetCompositionString());
    }

    TEST_FIXTURE(TextInputFixture, BackspaceOrEscapeOutsideComposition_FirstCommitsTheMarkedText)
    {
        for (int key : {int(kKeyBackspace), int(kKeyEscape)})
        {
            view.SetMarkedText("ab");
            view.KeyDown(Key(key));
            // The commit (the press's key event and the characters), then the key.
            const std::vector<SentEvent> expected = {
                {kTextKeyDown, key, 0}, {kTextKeyDown, 0, 'a'}, {kTextKeyDown, 0, 'b'}, {kTextKeyDown, key, 0}};
            CHECK(expected == Sent());
            CHECK(!view.HasMarkedText());
        }
    }

    TEST_FIXTURE(TextInputFixture, CommittingThreeCharacters_SendsFourKeyDowns)
    {
        // The desktop's way: return ends the composition, its text follows.
        EnableComposition();
        view.SetMarkedText("\xE3\x81\x8B\xE3\x81\xAA\xE3\x81\xA0");
        view.KeyDown(Key(kKeyReturn));
        view.InsertCommittedText("\xE3\x81\x8B\xE3\x81\xAA\xE3\x81\xA0", 0);
        const std::vector<SentEvent> committed = {{kTextKeyDown, kKeyReturn, 0},
                                                  {kTextKeyDown, 0, 0x304B},
                                                  {kTextKeyDown, 0, 0x306A},
                                                  {kTextKeyDown, 0, 0x3060}};
        CHECK(committed == Sent());
        CHECK(!view.HasMarkedText());

        // The text client's way, as a commit on focus loss takes it.
        input->SetIMECompositionMode(InputManager::kIMECompositionOff);
        view.KeyDown(Key('n'));
        Sent();
        view.SetMarkedText("\xE3\x81\x8B\xE3\x81\xAA\xE3\x81\xA0");
        view.InsertText("\xE3\x81\x8B\xE3\x81\xAA\xE3\x81\xA0");
        const std::vector<SentEvent> expected = {
            {kTextKeyDown, 'n', 0}, {kTextKeyDown, 0, 0x304B}, {kTextKeyDown, 0, 0x306A}, {kTextKeyDown, 0, 0x3060}};
        CHECK(expected == Sent());
        CHECK(!view.HasMarkedText());
        CHECK(input->GetCompositionString().empty());
    }

    TEST_FIXTURE(TextInputFixture, LosingTheFocus_CommitsTheComposition)
    {
        view.SetMarkedText("x");
        view.ResignFirstResponder();
        CHECK_EQUAL(2u, Sent().size());
        view.WindowDidResignKey(); // nothing left to commit
        CHECK(Sent().empty());
        input->SetTextFieldInput(true);
        view.BecomeFirstResponder();
        CHECK(!input->GetTextFieldInput());
    }

    TEST_FIXTURE(TextInputFixture, CompositionChanged_ReadsTheDesktopsComposition)
    {
        FakeShellPlatform platform;
        platform.SetCompositionText("\xE3\x81\x8B");
        view.CompositionChanged(platform);
        CHECK(view.HasMarkedText());
        CHECK_EQUAL("\xE3\x81\x8B", view.GetMarkedText());
        CHECK_EQUAL("\xE3\x81\x8B", input->GetCompositionString());
        platform.SetCompositionText("");
        view.CompositionChanged(platform);
        CHECK(!view.HasMarkedText());
        CHECK(view.GetMarkedText().empty());
        CHECK(Sent().empty());
    }

    TEST_FIXTURE(TextInputFixture, CandidateWindow_Sits15PixelsBelowTheCompositionCursor)
    {
        input->SetTextFieldCursorPos(Vector2f(10.0f, 20.0f));
        int x = 0, y = 0;
        view.GetFirstRectForCharacterRange(x, y);
        CHECK_EQUAL(10, x);
        CHECK_EQUAL(35, y);
    }

    TEST_FIXTURE(TextInputFixture, ResetUnicodeInput_CommitsAPendingCompositionAsCharacters)
    {
        input->SetCompositionString("\xE3\x81\x8B\xE3\x81\xAA");
        ResetUnicodeInput(*input, queue);
        const std::vector<SentEvent> expected = {{kTextKeyDown, 0, 0x304B}, {kTextKeyDown, 0, 0x306A}};
        CHECK(expected == Sent());
        CHECK(input->GetCompositionString().empty());
        ResetUnicodeInput(*input, queue);
        CHECK(Sent().empty());
    }

    TEST(AppendTypedText_NormalisesEachUnitAndAppendsUtf8)
    {
        core::string typed;
        const char* const texts[] = {"a",
                                     "\r",
                                     "\xC3\xA9",
                                     "\xE2\x82\xAC",
                                     "\xF0\x9F\x98\x80",
                                     "\xED\xB0\x80", // an encoded lone low surrogate is no text
                                     "\x7f",
                                     ""};
        for (const char* text : texts)
            AppendTypedText(typed, text);
        CHECK_EQUAL("a\n\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\b", typed);
    }
}

UNIT_TEST_SUITE(Clipboard)
{
    TEST_FIXTURE(ClipboardFixture, SetThenGet_RoundTrips)
    {
        SetCopyBuffer("abc");
        CHECK_EQUAL("abc", GetCopyBuffer());
        SetCopyBuffer("\xE3\x81\x8B");
        CHECK_EQUAL("\xE3\x81\x8B", GetCopyBuffer());
    }

    TEST_FIXTURE(ClipboardFixture, Set_StopsAtTheFirstZeroByte)
    {
        SetCopyBuffer(core::string("ab\0cd", 5));
        CHECK_EQUAL("ab", GetCopyBuffer());
    }

    TEST_FIXTURE(ClipboardFixture, ForeignClipboard_WithTextGivesIt_WithoutTextGivesNothing)
    {
        platform.SetForeignClipboard("from elsewhere");
        CHECK_EQUAL("from elsewhere", GetCopyBuffer());
        platform.SetForeignClipboard("", false); // an image, say
        CHECK_EQUAL("", GetCopyBuffer());
    }

    TEST(NoDesktop_GivesTheEmptyString)
    {
        ShellPlatform* previous = GetInputShellPlatform();
        SetInputShellPlatform(nullptr);
        SetCopyBuffer("lost");
        CHECK_EQUAL("", GetCopyBuffer());
        SetInputShellPlatform(previous);
    }
}
