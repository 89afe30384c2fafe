#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

// A component with an enabled flag. An enabled behaviour on an active game
// object is "added": the update managers call it. This form keeps only the
// added state and the two hooks that report it; the managers that call
// behaviours come with the behaviour update lists. Main thread only.
class Behaviour : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(Behaviour, Kavex::Component);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);

    bool HasEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    // Switching on a behaviour of an active game object adds it; switching
    // it off removes it.
    void SetEnabled(bool enabled) override;

    // Adds an enabled behaviour when its game object becomes active.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Removes it when the game object is deactivated.
    void Deactivate(DeactivateOperation operation) override;

    // Whether the update managers call this behaviour.
    bool IsAddedToManager() const { return m_IsAdded; }

protected:
    ~Behaviour() override;

    // Called once each time the behaviour becomes added, and removed.
    virtual void AddToManager() {}
    virtual void RemoveFromManager() {}

private:
    void UpdateAddedState();

    uint8_t m_Enabled;
    bool m_IsAdded;
};
