#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/EditorExtension.h"

struct GarbageCollectorThreadState;

class GameObject;
struct MessageIdentifier;
struct MessageData;

// What a deactivation tells the components of a game object: an ordinary
// switch-off, or the last one before the hierarchy is destroyed, so that
// work that only matters for an object that lives on can be skipped.
enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kWillDestroyGameObjectDeactivate = 2
};

namespace Kavex
{
// The base of everything that can be attached to a game object. A component
// knows the game object that lists it (null while unattached); only the
// game object's own operations and loading write that reference. The
// defaults describe a component that tracks no messages and has no enabled
// flag. Main thread only.
class Component : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(Component, EditorExtension);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    Component(MemLabelId label, ObjectCreationMode mode);

    // Read from a file, a component whose game object does not list it
    // keeps no game object (one warning says so): the link counts only when
    // both ends name each other.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Re-attaches a component whose game object does not list it.
    void CheckConsistency() override;
    // The game object's name when attached, else the class name.
    const char* GetName() const override;
    // Renames the game object when attached; nothing otherwise.
    void SetName(const char* name) override;

    // The bits (one per optimized message) of the messages this component
    // wants its game object to track; asked whenever the mask is rebuilt.
    virtual uint32_t CalculateSupportedMessages();
    // The game object's new mask, whenever it changed.
    virtual void SupportedMessagesDidChange(uint32_t mask);
    // Once, when the game object is about to be destroyed, before anything is.
    virtual void WillDestroyComponent();
    // Once per deactivation of the game object.
    virtual void Deactivate(DeactivateOperation operation);
    virtual bool HasEnabled() const;
    virtual bool GetEnabled() const;
    // Warns: a component without an enabled flag cannot be switched.
    virtual void SetEnabled(bool enabled);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    // Sets the link alone, for code that builds game objects' lists itself
    // (cloning); the game object's list is not changed.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    // The game object; the component must be attached.
    GameObject& GetGameObject() const;
    // Attached to a game object that is active.
    bool IsActive() const;
    // To every component of the game object, this one included; nothing
    // when unattached.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

    // The first component of the game object of type T or derived from it;
    // the component must be attached.
    template<class T>
    T* QueryComponent() const;

    // Keeps the game object reachable for the unused-object collector
    // (nothing is marked while unattached).
    void MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& state) const;

    void ThreadedCleanup() {}

    static const char* GetClassNamespaceStatic() { return "Kavex"; }

protected:
    ~Component() override;

private:
    friend class ::GameObject;
    GameObject* m_GameObject;
};
} // namespace Kavex
