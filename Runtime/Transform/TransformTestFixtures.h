#pragma once

// Trees of transforms for the transform tests: game objects with transforms,
// linked through the child lists and placed with the hierarchy rebuild, and
// recorders for the hierarchy change dispatch.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyValidation.h"

struct TransformTreeFixture : GameObjectFixture
{
    // A transform on an inactive game object of that name, in a storage of
    // its own.
    Transform& NewTransform(const char* name)
    {
        GameObject& gameObject = NewGameObjectWithTransform(name, false);
        return gameObject.GetTransform();
    }

    // Appends child to parent's child list, as loaded data would, without
    // touching any storage.
    static void LinkRaw(Transform& child, Transform& parent)
    {
        child.SetParentInternal(&parent);
        parent.GetChildrenInternal().push_back(&child);
    }

    // LinkRaw, then the rebuild of the tree's storage.
    static void Link(Transform& child, Transform& parent)
    {
        LinkRaw(child, parent);
        parent.GetRoot().RebuildTransformHierarchy();
    }

    // The name of the game object owning a slot.
    static std::string NameAt(const TransformHierarchy& h, int slot)
    {
        const Transform* t = h.transformPointers[slot];
        return t->GetGameObjectPtr() != nullptr ? t->GetGameObjectPtr()->GetName() : "?";
    }

    // Names of the used slots in thread order.
    static std::string ThreadNames(const TransformHierarchy& h)
    {
        std::string names;
        for (int32_t i = 0; i != -1; i = h.nextIndices[i])
            names += (names.empty() ? "" : " ") + NameAt(h, i);
        return names;
    }
};

// CHECKs that the storage of the transform's tree holds every invariant and
// prints what does not.
#define CHECK_VALID_TREE(transform)                                                            \
    do                                                                                         \
    {                                                                                          \
        core::string validationErrors;                                                         \
        const bool treeIsValid = ValidateTransformHierarchyOf((transform), &validationErrors); \
        CHECK_MSG(treeIsValid, validationErrors.c_str());                                      \
    } while (0)

// Records the calls of hierarchy change systems: one line per call, the
// system's name and the names of the transforms it was given.
struct HierarchyChangeRecorder
{
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }

    static void Record(const char* system, const TransformAccessReadOnly* transforms, unsigned count)
    {
        std::string line = system;
        line += ":";
        for (unsigned i = 0; i < count; ++i)
            line += " " + TransformTreeFixture::NameAt(*transforms[i].hierarchy, transforms[i].index);
        Calls().push_back(line);
    }

    static void Access(const TransformAccessReadOnly* t, unsigned n) { Record("access", t, n); }
    static void Child(const TransformAccessReadOnly* t, unsigned n) { Record("child", t, n); }
    static void Parent(const TransformAccessReadOnly* t, unsigned n) { Record("parent", t, n); }
    static void Destruction(const TransformAccessReadOnly* t, unsigned n) { Record("destruction", t, n); }

    static std::string Joined()
    {
        std::string joined;
        for (const std::string& call : Calls())
            joined += (joined.empty() ? "" : " | ") + call;
        return joined;
    }
};

// One system per kind registered with the engine's hierarchy change
// dispatch, unregistered (and their bits cleared from every transform)
// afterwards.
struct HierarchyChangeSystemsFixture : TransformTreeFixture
{
    HierarchyChangeSystemsFixture()
    {
        HierarchyChangeRecorder::Calls().clear();
        TransformHierarchyChangeDispatch& dispatch = *gTransformHierarchyChangeDispatch;
        access = dispatch.RegisterSystem(TransformHierarchyChangeDispatch::kInterestedInTransformAccess,
                                         HierarchyChangeRecorder::Access);
        child = dispatch.RegisterSystem(TransformHierarchyChangeDispatch::kInterestedInChildHierarchy,
                                        HierarchyChangeRecorder::Child);
        parent = dispatch.RegisterSystem(TransformHierarchyChangeDispatch::kInterestedInParentHierarchy,
                                         HierarchyChangeRecorder::Parent);
        destruction = dispatch.RegisterSystem(TransformHierarchyChangeDispatch::kInterestedInDestruction,
                                              HierarchyChangeRecorder::Destruction);
    }
    ~HierarchyChangeSystemsFixture()
    {
        TransformHierarchyChangeDispatch& dispatch = *gTransformHierarchyChangeDispatch;
        dispatch.UnregisterSystem(access);
        dispatch.UnregisterSystem(child);
        dispatch.UnregisterSystem(parent);
        dispatch.UnregisterSystem(destruction);
        Transform::RemoveDeregisteredChangeSystemsFromAllTransforms();
        HierarchyChangeRecorder::Calls().clear();
    }

    // The transform interested in all four systems.
    void InterestAll(Transform& t)
    {
        t.SetIsHierarchyDispatchInterested(access, true);
        t.SetIsHierarchyDispatchInterested(child, true);
        t.SetIsHierarchyDispatchInterested(parent, true);
        t.SetIsHierarchyDispatchInterested(destruction, true);
    }

    TransformHierarchyChangeSystemHandle access, child, parent, destruction;
};
