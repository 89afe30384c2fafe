#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/KeyCodes.h"

class InputManager;

// The 32-bit FNV-1a hash (offset basis 2166136261, prime 16777619) of a
// name's bytes: what axis lookups compare before lengths and bytes.
inline uint32_t HashInputAxisName(const char* bytes, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i)
    {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

// One virtual axis or button of the input manager: a name that scripts look
// up, up to four keys, or a mouse component or joystick axis, and how its
// value follows them from frame to frame.
//
// Stored form (version 3): "m_Name", "descriptiveName",
// "descriptiveNegativeName", the four keys by name in the order negative,
// positive, alt negative, alt positive (empty for a code without a name),
// "gravity", "dead", "sensitivity", "snap", "invert", an alignment to 4,
// "type", "axis", "joyNum". A key name that no key has reads as code 0; the
// tolerant reader keeps the key of a field the data lack. nameHash follows
// m_Name after every transfer.
class InputAxis
{
public:
    enum AxisType
    {
        kKeyOrMouseButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2
    };
    // Which component of the mouse delta a mouse axis reads.
    enum MouseAxis
    {
        kMouseAxisX = 0,
        kMouseAxisY = 1,
        kMouseAxisScrollVertical = 2,
        kMouseAxisScrollHorizontal = 3
    };

    // The defaults: names empty, keys 0, any joystick, key-or-button type,
    // value 0, axis 0, gravity 0, dead zone 0.001, sensitivity 0.1, no snap,
    // no inversion.
    InputAxis();
    explicit InputAxis(const core::string& name);
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() {}

    // The presets of the default axes.
    void MakeAnalogKey(int positive, int negative, int altPositive, int altNegative);
    void MakeButton(int positive, int altPositive);
    void MakeMouse(int mouseAxis);
    void MakeJoystick(int joystickAxis);

    // One frame step: reads the keys, mouse delta or joystick table of
    // `input` and moves value and rawValue; deltaTime (seconds) paces key
    // axes. Main thread.
    virtual void Update(const InputManager& input, float deltaTime);
    // Moves value toward 0 by gravity * deltaTime without crossing 0;
    // nothing when gravity is 0.
    void DoGravity(float deltaTime);
    // value for mouse and joystick axes, rawValue for key axes.
    float GetValueRaw() const { return type == kKeyOrMouseButton ? rawValue : value; }
    // The label a player sees for one direction.
    core::string GetDescriptiveName(bool negative) const;

    void SetName(const core::string& name);
    const core::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return nameHash; }
    // Whether the axis has exactly these name bytes, whose hash is given.
    bool HasName(uint32_t hash, const char* bytes, size_t length) const
    {
        return nameHash == hash && m_Name.size() == length && memcmp(m_Name.c_str(), bytes, length) == 0;
    }
    // Recomputes nameHash from m_Name (after m_Name changed in place).
    void UpdateNameHash() { nameHash = HashInputAxisName(m_Name.c_str(), m_Name.size()); }

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_Name;
    uint32_t nameHash;
    core::string descriptiveName;
    core::string descriptiveNegativeName;
    int32_t positiveButton;
    int32_t negativeButton;
    int32_t altPositiveButton;
    int32_t altNegativeButton;
    // 0: any joystick (the merged row); 1 to 11: that joystick.
    int32_t joyNum;
    int32_t type;
    float value;
    float rawValue;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;

private:
    template<class TransferFunction>
    static void TransferKey(TransferFunction& transfer, int32_t& key, const char* name);
};

// Appends the three axes of the immediate-mode GUI: "Submit" (return, alt
// joystick button 0), "Submit" (enter, alt space), "Cancel" (escape, alt
// joystick button 1).
void AddGUIAxes(std::vector<InputAxis>& axes);
// The eighteen default axes, in their order, replacing `axes`.
void MakeDefaultInputAxes(std::vector<InputAxis>& axes);

template<class TransferFunction>
void InputAxis::TransferKey(TransferFunction& transfer, int32_t& key, const char* name)
{
    core::string keyName;
    if (transfer.IsWriting())
        keyName = KeyToString(key);
    transfer.Transfer(keyName, name);
    if (!transfer.IsReading())
        return;
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (!transfer.DidReadLastProperty())
            return;
    }
    key = keyName.empty() ? 0 : StringToKey(keyName);
}

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    UpdateNameHash();
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}
