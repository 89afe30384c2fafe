#pragma once

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class GUIEventManager;
class InputManager;

// The player window's text input: it joins the desktop's input method
// (composition, committed text) with the engine's GUI events, and turns each
// key press into GUI events the way the engine expects on every platform: a
// key event (key code, no character) followed by separate character events
// (character, no key code).
//
// The desktop reports a press in pieces: its key-down first, then the text
// it typed (kShellEventText) and the composition changes it caused
// (kShellEventCompositionChanged). The key event goes out with the key-down;
// while a composition is in progress the input method owns the press, so the
// key event carries no character, a backspace that edits the composition
// carries no key code, and keys with the function-key bit (arrows, page
// keys, F keys) send nothing. Escape and backspace outside a composition
// first commit the marked text as typed.
//
// The composition string lives in the input manager (scripts read it); the
// view keeps its own copy as the marked text. Main thread only.
class UnicodeInputView
{
public:
    // Events go to `queue` and the state to `input`; null: the global GUI
    // event manager and input manager (read at each call).
    explicit UnicodeInputView(GUIEventManager* queue = nullptr, InputManager* input = nullptr);

    // The view took the keyboard focus: the text-field focus flag is
    // cleared. Losing it (or the window losing the key focus) commits the
    // marked text.
    void BecomeFirstResponder();
    void ResignFirstResponder() { AbandonMarkedText(); }
    void WindowDidResignKey() { AbandonMarkedText(); }

    // A key-down or key-up as a GUI event (InitInputEventFromShellEvent).
    void KeyDown(const InputEvent& keyEvent);
    // False when no GUI event of the key-up was taken.
    bool KeyUp(const InputEvent& keyEvent);

    // Text the desktop committed for the current press (UTF-8): one
    // character event per UTF-16 unit, sanitised as key characters are
    // (Control drops it, backspace and delete are keys not characters, a
    // carriage return becomes a line feed); a command-key text sends none.
    // Then the marked text is gone.
    void InsertCommittedText(const char* utf8, int modifiers);
    // Commits `utf8` as a text client commits it: a key event with
    // the current press's key code, then a character event per UTF-16 unit,
    // unmodified; then the marked text is gone.
    void InsertText(const core::string& utf8);
    // The input method's composition: stored as the input manager's
    // composition string and as the marked text.
    void SetMarkedText(const core::string& utf8);
    void UnmarkText();
    // The composition string is not empty.
    bool HasMarkedText() const;
    const core::string& GetMarkedText() const { return m_MarkedText; }
    // With marked text: commits it as typed (InsertText), then unmarks it.
    void AbandonMarkedText();
    // The desktop reported a changed composition: reads it from `platform`
    // (marked when not empty, unmarked when empty).
    void CompositionChanged(const ShellPlatform& platform);

    // Where the input method places its candidate window, in window pixels
    // (origin top left): 15 pixels below the input manager's composition
    // cursor position.
    void GetFirstRectForCharacterRange(int& x, int& y) const;

    // Queues a copy of the event; every send is taken.
    bool SendInputEvent(const InputEvent& event);
    // Character and key code both set: a key-down without the command bit
    // goes out as the key event then the character event, anything else
    // once without its character. Otherwise once, unchanged. True when any
    // send was taken.
    bool HandleInputEventLikeWindows(InputEvent event);

    // The current press's engine key code, and whether no GUI event of it
    // was taken (it may go to the desktop).
    int GetKeyCode() const { return m_KeyCode; }
    bool GetPassEventDown() const { return m_PassEventDown; }

private:
    GUIEventManager& Queue() const;
    InputManager* Input() const;

    GUIEventManager* m_Queue;
    InputManager* m_Input;
    bool m_KeyEventNotHandledByInputManager;
    bool m_DidGenerateKeyEvent;
    bool m_PassEventDown;
    bool m_KeyEventHandledByInputManager; // the press edited the composition
    int m_KeyCode;
    core::string m_MarkedText;
};

// The player window's view (global queue and input manager).
UnicodeInputView& GetUnicodeInputView();

// The UTF-16 units of UTF-8 text, characters beyond the basic plane as
// surrogate pairs; false, with no units, when the text is not well-formed.
bool Utf8ToUtf16Units(const char* utf8, size_t length, dynamic_array<unsigned short, 2>& units);

// Appends text typed this frame to the script-visible input string: every
// UTF-16 unit normalised (NormalizeInputCharacter), back in UTF-8. Text that
// is not valid UTF-8 is dropped whole.
void AppendTypedText(core::string& inputString, const char* utf8);
