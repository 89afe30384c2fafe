#pragma once

// For the transform tests: a component that records the transform messages
// its game object receives, and a fixture that builds trees of game objects
// through the child lists and the storage rebuild.

#include <string>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"

// Far above the engine's IDs and apart from the other test classes'.
const int kTransformTestReceiverID = 995101;

// Records "label:OnTransformChanged(0x..)", "label:OnRectTransformDimensionsChange"
// and "label:OnRectTransformRemoved" in GameObjectTestEvents().
class TransformTestReceiver : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(TransformTestReceiver, Kavex::Component);

public:
    TransformTestReceiver(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}
    static void InitializeClass();

    const char* label = "?";

protected:
    ~TransformTestReceiver() override {}
};

struct TransformReceiverTreeFixture : GameObjectFixture
{
    // An active game object named name with a T transform under parent
    // (a root when null); with a receiver labelled name when asked.
    template<class T = Transform>
    T& MakeTransform(const char* name, Transform* parent = nullptr, bool receiver = false, bool active = true)
    {
        GameObject& gameObject = NewGameObject(name);
        T& transform = AddNew<T>(gameObject);
        if (receiver)
            AddNew<TransformTestReceiver>(gameObject).label = name;
        if (parent != nullptr)
            Attach(transform, *parent);
        if (active)
            gameObject.Activate();
        return transform;
    }

    // child becomes the last child of parent; the tree's storage is rebuilt.
    static void Attach(Transform& child, Transform& parent)
    {
        child.SetParentInternal(&parent);
        parent.GetChildrenInternal().push_back(&child);
        parent.GetRoot().RebuildTransformHierarchy();
    }

    // The recorded events, joined by spaces, and forgets them.
    std::string TakeEvents()
    {
        std::string joined;
        for (const std::string& event : events)
            joined += (joined.empty() ? "" : " ") + event;
        events.clear();
        return joined;
    }
};
