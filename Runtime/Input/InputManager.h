#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

// The 570 key states of one kind (held, gone down this frame, gone up this
// frame), one bit a key code in 32-bit words: bit n is bit n % 32 of word
// n / 32. Clearing a frame's marks is a fill of 18 words.
struct InputKeySet
{
    enum
    {
        kBitCount = kKeyCodeCount,
        kWordCount = (kKeyCodeCount + 31) / 32
    };

    uint32_t words[kWordCount];

    InputKeySet() : words() {}
    bool test(int key) const { return ((words[key >> 5] >> (key & 31)) & 1u) != 0; }
    void set(int key) { words[key >> 5] |= 1u << (key & 31); }
    void reset(int key) { words[key >> 5] &= ~(1u << (key & 31)); }
    void clear()
    {
        for (uint32_t& word : words)
            word = 0;
    }
    bool any() const
    {
        for (uint32_t word : words)
            if (word != 0)
                return true;
        return false;
    }
};

// The global settings manager of the input: named virtual axes and buttons,
// key states by code, mouse position and movement, joystick positions, the
// text typed this frame and the text-field and IME flags. Exactly one lives
// in slot 1 of the manager context.
//
// Only "m_Axes" is stored (version 2; the tolerant reader adds the GUI axes
// to data of version 1); everything else is run-time state, fed by the
// platform layer, stepped by the player loop and read by scripts. Main
// thread only; it takes no locks.
//
// The state record (VirtualTransferState), sent from a cluster master to its
// slaves, is little-endian, in this order: int32 axis count and every axis in
// its stored form, alignment; int32 joystick row count and per row an int32
// count, the floats, alignment; then alignment; the held, down and up key
// sets, each an int32 bit count (570) followed by a typeless block of 72
// bytes (18 words); the mouse delta x, y, z, w and position x, y (floats);
// two reserved 32-bit words. A record whose key sets have other sizes is
// refused whole.
class InputManager : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(InputManager, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    enum
    {
        kJoystickRowCount = 12,
        kJoystickAxisCount = 28
    };
    enum IMECompositionMode
    {
        kIMECompositionAuto = 0,
        kIMECompositionOn = 1,
        kIMECompositionOff = 2
    };

    InputManager(MemLabelId label, ObjectCreationMode mode);

    // Class set-up: the key-name map (label kMemResource) and its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    // Removes every axis, empties the composition string, then the default
    // axes.
    void Reset() override;
    // Resets the axes (ResetInputAxes).
    void CheckConsistency() override;
    void ThreadedCleanup() {}

    // The eighteen default axes, replacing the current ones.
    void MakeDefault();
    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    // Name queries. Every axis with the name takes part, in m_Axes order;
    // a name no axis has gives 0 or false, silently. No allocation.
    // The matching value of greatest magnitude (the earlier on a tie).
    float GetAxis(const core::string& name) const { return GetAxis(name.c_str(), name.size()); }
    float GetAxis(const char* name) const { return GetAxis(name, strlen(name)); }
    float GetAxis(const char* name, size_t length) const;
    // The same over GetValueRaw.
    float GetAxisRaw(const core::string& name) const { return GetAxisRaw(name.c_str(), name.size()); }
    float GetAxisRaw(const char* name) const { return GetAxisRaw(name, strlen(name)); }
    float GetAxisRaw(const char* name, size_t length) const;
    // Some matching axis has one of its four keys held or gone down.
    bool GetButton(const core::string& name) const { return GetButton(name.c_str(), name.size()); }
    bool GetButton(const char* name) const { return GetButton(name, strlen(name)); }
    bool GetButton(const char* name, size_t length) const;
    // Some matching key-or-button axis has one of its keys gone down (up)
    // this frame.
    bool GetButtonDown(const core::string& name) const { return GetButtonDown(name.c_str(), name.size()); }
    bool GetButtonDown(const char* name) const { return GetButtonDown(name, strlen(name)); }
    bool GetButtonDown(const char* name, size_t length) const;
    bool GetButtonUp(const core::string& name) const { return GetButtonUp(name.c_str(), name.size()); }
    bool GetButtonUp(const char* name) const { return GetButtonUp(name, strlen(name)); }
    bool GetButtonUp(const char* name, size_t length) const;
    bool HasAxisOrButton(const core::string& name) const { return HasAxisOrButton(name.c_str(), name.size()); }
    bool HasAxisOrButton(const char* name) const { return HasAxisOrButton(name, strlen(name)); }
    bool HasAxisOrButton(const char* name, size_t length) const;

    // Key states; key must be in 0 to 569 (asserted; the script-facing calls
    // check first). A down report for a held key, or an up report for a key
    // that is not held, marks no transition.
    void SetKeyState(int key, bool down);
    // Held or gone down this frame: a key pressed and released within one
    // frame reads as held for that frame.
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;
    // The keys 323 + button, for buttons 0 to 6.
    bool GetMouseButton(int button) const { return GetKey(kKeyFirstMouseButton + button); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(kKeyFirstMouseButton + button); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(kKeyFirstMouseButton + button); }
    // Any of the 570 keys held or gone down this frame; gone down this frame.
    bool GetAnyKey() const;
    bool GetAnyKeyThisFrame() const;
    // The lowest code gone down this frame among 0 to 329 and then 350 to
    // 569 (an any-joystick button goes down with the specific one, which is
    // the one reported); false when none did.
    bool ConfigureButton(int& key) const;

    // Row 0 is the merge of all joysticks, rows 1 to 11 the joysticks;
    // writes outside the table are ignored, reads give 0.
    void SetJoystickPosition(int joystick, int axis, float value);
    float GetJoystickPosition(int joystick, int axis) const;
    const std::vector<std::vector<float>>& GetJoystickPositions() const { return m_JoystickPositions; }

    // Mouse position in window pixels, origin bottom left.
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    // x, y: the frame's mouse movement; z, w: horizontal and vertical scroll.
    const Vector4f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector4f& delta) { m_MouseDelta = delta; }
    // Adds one scroll event's deltas to z and w.
    void AddMouseScroll(float horizontal, float vertical)
    {
        m_MouseDelta.z += horizontal;
        m_MouseDelta.w += vertical;
    }
    Vector2f GetMouseScrollDelta() const { return Vector2f(m_MouseDelta.z, m_MouseDelta.w); }

    // UTF-8 text typed this frame.
    const core::string& GetInputString() const { return m_InputString; }
    core::string& GetInputString() { return m_InputString; }
    void SetInputString(const core::string& text) { m_InputString = text; }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const core::string& text) { m_CompositionString = text; }
    const Vector2f& GetTextFieldCursorPos() const { return m_CompositionCursorPos; }
    void SetTextFieldCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool focused) { m_TextFieldInput = focused; }
    bool GetEatKeyPressOnTextFieldFocus() const { return m_EatKeyPressOnTextFieldFocus; }
    void SetEatKeyPressOnTextFieldFocus(bool eat) { m_EatKeyPressOnTextFieldFocus = eat; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }
    // Mode auto follows the text-field focus; on is true; anything else false.
    bool GetEnableIMEComposition() const;
    bool GetIMEIsSelected() const { return m_IMEIsSelected; }
    void SetIMEIsSelected(bool selected) { m_IMEIsSelected = selected; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    // A quit request sets both flags, cancelling clears both; the shell
    // polls GetShouldQuit after every frame.
    void RequestQuit() { m_QuitRequested = m_ShouldQuit = true; }
    void CancelQuit() { m_QuitRequested = m_ShouldQuit = false; }
    bool GetQuitRequested() const { return m_QuitRequested; }
    bool GetShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }

    // The frame step: merges the joystick rows into row 0, then updates
    // every axis in order with the frame's delta time in seconds.
    void ProcessInput(float deltaTime);
    // The second half alone.
    void UpdateAxes(float deltaTime);
    // Clears the frame's down and up marks and the mouse delta, and empties
    // the input string (freeing it). Held keys and the mouse position stay.
    void InputEndFrame();
    // Zeroes every axis, releases every key (marking nothing), zeroes the
    // joystick table and the mouse delta. Mouse position and strings stay.
    void ResetInputAxes();

    // The state record (see above). Reading returns false, and leaves the
    // manager unchanged, for a record that is short or whose key sets are not
    // 570 bits in 72 bytes.
    void VirtualTransferState(StreamedBinaryWrite<false>& transfer);
    bool VirtualTransferState(StreamedBinaryRead<false>& transfer);

    static core::string GetJoystickButtonName(int joystick, int button)
    {
        return ::GetJoystickButtonName(joystick, button);
    }

    const InputKeySet& GetKeysHeld() const { return m_KeyHeld; }
    const InputKeySet& GetKeysDownThisFrame() const { return m_KeyDownThisFrame; }
    const InputKeySet& GetKeysUpThisFrame() const { return m_KeyUpThisFrame; }

protected:
    ~InputManager() override;

private:
    // Row 0 takes, per column, the value of largest magnitude over rows 1
    // up (the lower row on a tie).
    void MergeJoystickRows();
    bool IsKeyDownOrHeld(int key) const { return m_KeyHeld.test(key) || m_KeyDownThisFrame.test(key); }
    bool AnyKeyOfAxisIn(const InputAxis& axis, const InputKeySet& keys) const;

    std::vector<InputAxis> m_Axes;
    InputKeySet m_KeyHeld;
    InputKeySet m_KeyDownThisFrame;
    InputKeySet m_KeyUpThisFrame;
    Vector4f m_MouseDelta;
    Vector2f m_MousePosition;
    std::vector<std::vector<float>> m_JoystickPositions;
    core::string m_InputString;
    core::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    bool m_EatKeyPressOnTextFieldFocus;
    int32_t m_IMECompositionMode;
    bool m_IMEIsSelected;
    // Carried in the state record only.
    uint32_t m_Reserved1;
    uint32_t m_Reserved2;
    bool m_QuitRequested;
    bool m_ShouldQuit;
    bool m_SimulateMouseWithTouches;

    friend class InputAxis;
};

// The manager, or null before the global managers exist.
inline InputManager* GetInputManagerPtr()
{
    return GetInputManager();
}
