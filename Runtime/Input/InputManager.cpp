#include "Runtime/Input/InputManager.h"

#include <cmath>

#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(InputManager, 13, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(InputManager);

namespace
{
enum
{
    kInputKeySetBytes = InputKeySet::kWordCount * 4,
    // The used bits of the last word of a key set.
    kInputKeySetLastWordMask = (1u << (kKeyCodeCount % 32)) - 1u
};
static_assert(kKeyCodeCount % 32 != 0, "the last word of a key set has unused bits");

// Whether a button named by `name` has one of its button keys in `keys`.
bool AnyButtonKeyIn(const InputAxisNameIndex& index, const char* name, size_t length, const InputKeySet& keys)
{
    const InputAxisNameIndex::Entry* entry = index.Find(name, length);
    if (entry == nullptr)
        return false;
    const uint16_t* entryKeys = index.Keys(*entry);
    for (uint32_t i = 0; i < entry->buttonKeyCount; ++i)
        if (keys.test(entryKeys[i]))
            return true;
    return false;
}
} // namespace

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_AxisIndexDirty(true), m_MouseDelta(0.0f, 0.0f, 0.0f, 0.0f),
      m_MousePosition(0.0f, 0.0f), m_JoystickPositions(kJoystickRowCount, std::vector<float>(kJoystickAxisCount, 0.0f)),
      m_InputString(kMemInput), m_CompositionString(kMemInput), m_CompositionCursorPos(0.0f, 0.0f),
      m_TextFieldInput(false), m_EatKeyPressOnTextFieldFocus(true), m_IMECompositionMode(kIMECompositionAuto),
      m_IMEIsSelected(false), m_Reserved1(0), m_Reserved2(0), m_QuitRequested(false), m_ShouldQuit(false),
      m_SimulateMouseWithTouches(true)
{
    MakeDefault();
}

InputManager::~InputManager() {}

void InputManager::InitializeClass()
{
    SetupKeyNameMapping();
}

void InputManager::CleanupClass()
{
    CleanupKeyNameMapping();
}

void InputManager::Reset()
{
    Super::Reset();
    EditAxes().clear();
    m_CompositionString.clear();
    MakeDefault();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    ResetInputAxes();
}

void InputManager::MakeDefault()
{
    MakeDefaultInputAxes(EditAxes());
}

float InputManager::GetAxis(const char* name, size_t length) const
{
    const InputAxisNameIndex& index = GetAxisIndex();
    const InputAxisNameIndex::Entry* entry = index.Find(name, length);
    if (entry == nullptr)
        return 0.0f;
    float result = 0.0f;
    for (const uint32_t* axis = index.AxesBegin(*entry); axis != index.AxesEnd(*entry); ++axis)
    {
        const float value = m_Axes[*axis].value;
        if (std::fabs(value) > std::fabs(result))
            result = value;
    }
    return result;
}

float InputManager::GetAxisRaw(const char* name, size_t length) const
{
    const InputAxisNameIndex& index = GetAxisIndex();
    const InputAxisNameIndex::Entry* entry = index.Find(name, length);
    if (entry == nullptr)
        return 0.0f;
    float result = 0.0f;
    for (const uint32_t* axis = index.AxesBegin(*entry); axis != index.AxesEnd(*entry); ++axis)
    {
        const float raw = m_Axes[*axis].GetValueRaw();
        if (std::fabs(raw) > std::fabs(result))
            result = raw;
    }
    return result;
}

// The button queries read the keys the index gathered per name: any axis
// type for GetButton, key-or-button axes for down and up (code 0, "no key",
// is never among them).
bool InputManager::GetButton(const char* name, size_t length) const
{
    const InputAxisNameIndex& index = GetAxisIndex();
    const InputAxisNameIndex::Entry* entry = index.Find(name, length);
    if (entry == nullptr)
        return false;
    const uint16_t* keys = index.Keys(*entry);
    for (uint32_t i = 0; i < entry->allKeyCount; ++i)
        if (IsKeyDownOrHeld(keys[i]))
            return true;
    return false;
}

bool InputManager::GetButtonDown(const char* name, size_t length) const
{
    return AnyButtonKeyIn(GetAxisIndex(), name, length, m_KeyDownThisFrame);
}

bool InputManager::GetButtonUp(const char* name, size_t length) const
{
    return AnyButtonKeyIn(GetAxisIndex(), name, length, m_KeyUpThisFrame);
}

bool InputManager::HasAxisOrButton(const char* name, size_t length) const
{
    return GetAxisIndex().Find(name, length) != nullptr;
}

void InputManager::SetKeyState(int key, bool down)
{
    AssertMsg(key >= 0 && key < kKeyCodeCount, "key code out of range");
    if (key < 0 || key >= kKeyCodeCount)
        return;
    if (down)
    {
        if (!m_KeyHeld.test(key))
            m_KeyDownThisFrame.set(key);
        m_KeyHeld.set(key);
        m_KeyHeldOrDownThisFrame.set(key);
    }
    else
    {
        if (m_KeyHeld.test(key))
            m_KeyUpThisFrame.set(key);
        m_KeyHeld.reset(key);
        if (!m_KeyDownThisFrame.test(key))
            m_KeyHeldOrDownThisFrame.reset(key);
    }
}

bool InputManager::GetKey(int key) const
{
    AssertMsg(key >= 0 && key < kKeyCodeCount, "key code out of range");
    return key >= 0 && key < kKeyCodeCount && IsKeyDownOrHeld(key);
}

bool InputManager::GetKeyDown(int key) const
{
    AssertMsg(key >= 0 && key < kKeyCodeCount, "key code out of range");
    return key >= 0 && key < kKeyCodeCount && m_KeyDownThisFrame.test(key);
}

bool InputManager::GetKeyUp(int key) const
{
    AssertMsg(key >= 0 && key < kKeyCodeCount, "key code out of range");
    return key >= 0 && key < kKeyCodeCount && m_KeyUpThisFrame.test(key);
}

bool InputManager::GetAnyKey() const
{
    return m_KeyHeldOrDownThisFrame.any();
}

bool InputManager::GetAnyKeyThisFrame() const
{
    return m_KeyDownThisFrame.any();
}

bool InputManager::ConfigureButton(int& key) const
{
    for (int code = 0; code < kKeyFirstAnyJoystickButton; ++code)
        if (m_KeyDownThisFrame.test(code))
        {
            key = code;
            return true;
        }
    for (int code = kKeyFirstJoystickButton; code < kKeyCodeCount; ++code)
        if (m_KeyDownThisFrame.test(code))
        {
            key = code;
            return true;
        }
    return false;
}

void InputManager::SetJoystickPosition(int joystick, int axis, float value)
{
    if (joystick < 0 || static_cast<size_t>(joystick) >= m_JoystickPositions.size())
        return;
    std::vector<float>& row = m_JoystickPositions[joystick];
    if (axis < 0 || static_cast<size_t>(axis) >= row.size())
        return;
    row[axis] = value;
}

float InputManager::GetJoystickPosition(int joystick, int axis) const
{
    if (joystick < 0 || static_cast<size_t>(joystick) >= m_JoystickPositions.size())
        return 0.0f;
    const std::vector<float>& row = m_JoystickPositions[joystick];
    if (axis < 0 || static_cast<size_t>(axis) >= row.size())
        return 0.0f;
    return row[axis];
}

bool InputManager::GetEnableIMEComposition() const
{
    switch (m_IMECompositionMode)
    {
        case kIMECompositionAuto:
            return m_TextFieldInput;
        case kIMECompositionOn:
            return true;
        default:
            return false;
    }
}

void InputManager::MergeJoystickRows()
{
    if (m_JoystickPositions.empty())
        return;
    std::vector<float>& merged = m_JoystickPositions[0];
    for (float& value : merged)
        value = 0.0f;
    for (size_t row = 1; row < m_JoystickPositions.size(); ++row)
    {
        const std::vector<float>& joystick = m_JoystickPositions[row];
        const size_t count = std::min(merged.size(), joystick.size());
        for (size_t i = 0; i < count; ++i)
            if (std::fabs(joystick[i]) > std::fabs(merged[i]))
                merged[i] = joystick[i];
    }
}

void InputManager::ProcessInput(float deltaTime)
{
    MergeJoystickRows();
    UpdateAxes(deltaTime);
}

void InputManager::UpdateAxes(float deltaTime)
{
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::InputEndFrame()
{
    m_KeyDownThisFrame.clear();
    m_KeyUpThisFrame.clear();
    m_KeyHeldOrDownThisFrame = m_KeyHeld;
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    m_KeyHeld.clear();
    m_KeyDownThisFrame.clear();
    m_KeyUpThisFrame.clear();
    m_KeyHeldOrDownThisFrame.clear();
    for (std::vector<float>& row : m_JoystickPositions)
        for (float& value : row)
            value = 0.0f;
    m_MouseDelta = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        for (InputAxis& axis : m_Axes)
            axis.UpdateNameHash();
    }
    else
    {
        if (transfer.IsReading())
            m_AxisIndexDirty = true;
        transfer.Transfer(m_Axes, "m_Axes");
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            if (transfer.IsVersionSmallerOrEqual(1))
                AddGUIAxes(m_Axes);
        }
    }
}

namespace
{
void WriteInputKeySet(StreamedBinaryWrite<false>& transfer, InputKeySet& keys)
{
    int32_t bitCount = InputKeySet::kBitCount;
    transfer.Transfer(bitCount, "bitCount");
    unsigned int byteCount = kInputKeySetBytes;
    transfer.TransferTypeless(&byteCount, "bitblocks");
    transfer.TransferTypelessData(byteCount, keys.words);
}

bool ReadInputKeySet(StreamedBinaryRead<false>& transfer, InputKeySet& keys)
{
    int32_t bitCount = 0;
    transfer.Transfer(bitCount, "bitCount");
    unsigned int byteCount = 0;
    transfer.TransferTypeless(&byteCount, "bitblocks");
    // Master and slaves run the same build: any other size is not a record
    // of ours, and reading on would take the following fields for key bits.
    if (transfer.HasError() || bitCount != InputKeySet::kBitCount || byteCount != kInputKeySetBytes)
        return false;
    transfer.TransferTypelessData(byteCount, keys.words);
    keys.words[InputKeySet::kWordCount - 1] &= kInputKeySetLastWordMask;
    return !transfer.HasError();
}
} // namespace

void InputManager::VirtualTransferState(StreamedBinaryWrite<false>& transfer)
{
    transfer.Transfer(m_Axes, "m_Axes");
    transfer.Align();
    transfer.Transfer(m_JoystickPositions, "m_JoystickPositions");
    transfer.Align();
    WriteInputKeySet(transfer, m_KeyHeld);
    WriteInputKeySet(transfer, m_KeyDownThisFrame);
    WriteInputKeySet(transfer, m_KeyUpThisFrame);
    transfer.Transfer(m_MouseDelta.x, "x");
    transfer.Transfer(m_MouseDelta.y, "y");
    transfer.Transfer(m_MouseDelta.z, "z");
    transfer.Transfer(m_MouseDelta.w, "w");
    transfer.Transfer(m_MousePosition.x, "x");
    transfer.Transfer(m_MousePosition.y, "y");
    transfer.Transfer(m_Reserved1, "m_Reserved1");
    transfer.Transfer(m_Reserved2, "m_Reserved2");
}

bool InputManager::VirtualTransferState(StreamedBinaryRead<false>& transfer)
{
    // Read whole into temporaries first: a refused record changes nothing.
    std::vector<InputAxis> axes;
    transfer.Transfer(axes, "m_Axes");
    transfer.Align();
    std::vector<std::vector<float>> joysticks;
    transfer.Transfer(joysticks, "m_JoystickPositions");
    transfer.Align();
    InputKeySet held, down, up;
    if (!ReadInputKeySet(transfer, held) || !ReadInputKeySet(transfer, down) || !ReadInputKeySet(transfer, up))
        return false;
    Vector4f mouseDelta(0.0f, 0.0f, 0.0f, 0.0f);
    Vector2f mousePosition(0.0f, 0.0f);
    uint32_t reserved1 = 0, reserved2 = 0;
    transfer.Transfer(mouseDelta.x, "x");
    transfer.Transfer(mouseDelta.y, "y");
    transfer.Transfer(mouseDelta.z, "z");
    transfer.Transfer(mouseDelta.w, "w");
    transfer.Transfer(mousePosition.x, "x");
    transfer.Transfer(mousePosition.y, "y");
    transfer.Transfer(reserved1, "m_Reserved1");
    transfer.Transfer(reserved2, "m_Reserved2");
    if (transfer.HasError())
        return false;

    EditAxes().swap(axes);
    m_JoystickPositions.swap(joysticks);
    m_KeyHeld = held;
    m_KeyDownThisFrame = down;
    m_KeyUpThisFrame = up;
    for (int word = 0; word < InputKeySet::kWordCount; ++word)
        m_KeyHeldOrDownThisFrame.words[word] = held.words[word] | down.words[word];
    m_MouseDelta = mouseDelta;
    m_MousePosition = mousePosition;
    m_Reserved1 = reserved1;
    m_Reserved2 = reserved2;
    return true;
}
