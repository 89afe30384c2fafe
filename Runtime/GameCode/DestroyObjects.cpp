// Destroying objects now: the refusal rules of DestroyObjectHighLevel, the
// two-phase destruction of game-object hierarchies over the batch-delete
// worker, and the plain unloading of hierarchies on the calling thread.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/Format.h"

namespace
{
ProfilerInformation gDestroyMarker("Destroy", kProfilerOther);

// The deactivation a component hears just before it alone is destroyed.
const DeactivateOperation kDeactivateBeforeComponentDestroy = static_cast<DeactivateOperation>(1);
// A parent in these states is activating or deactivating its children.
const int kActivatingChildrenStates = GameObject::kActivatingToActive | GameObject::kActivatingToInactive;

const char kMultipleDestructionMessage[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kGameObjectActivatingMessage[] = "Cannot destroy GameObject while it is being activated or deactivated.";

void LogDestroyError(const char* message, const Object* context)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagError, context != nullptr ? context->GetInstanceID() : 0);
}

const Kavex::Type* AssetBundleType()
{
    // Bundles belong to a module above this layer: known by name, when loaded.
    static const Kavex::Type* type = Kavex::Type::FindTypeByName("AssetBundle", Kavex::Type::kCaseSensitive);
    return type;
}

// Game objects of a hierarchy are reached through their transforms' child
// lists, one level at a time from an explicit stack, so deep hierarchies
// need no deep call stack. The stack keeps instance IDs: a callback run
// during a walk may destroy a game object still waiting on it, which then
// no longer resolves and is passed over.
void PushChildrenReversed(Transform* transform, dynamic_array<int>& pending)
{
    if (transform == nullptr)
        return;
    for (int i = transform->GetChildrenCount(); i-- > 0;)
        pending.push_back(transform->GetChild(i).GetInstanceID());
}

GameObject* PopGameObject(dynamic_array<int>& pending)
{
    const int id = pending.back();
    pending.resize_uninitialized(pending.size() - 1);
    Transform* transform = Object::IDToPointer<Transform>(id);
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

// The first member of the hierarchies below the given transforms' game
// objects (roots included) that is being activated or deactivated; null
// when there is none.
GameObject* FindActivatingMember(GameObject& root)
{
    dynamic_array<int> pending(kMemTempAlloc);
    if (root.IsActivating())
        return &root;
    PushChildrenReversed(root.QueryTransform(), pending);
    while (!pending.empty())
    {
        GameObject* member = PopGameObject(pending);
        if (member == nullptr)
            continue;
        if (member->IsActivating())
            return member;
        PushChildrenReversed(member->QueryTransform(), pending);
    }
    return nullptr;
}

// Depth first, parent before children: every member is told it is going
// and counted with its components. Returns the number of objects.
unsigned RunPreDestroyPass(GameObject& root)
{
    unsigned total = 0;
    dynamic_array<GameObject*> start(kMemTempAlloc);
    dynamic_array<int> pending(kMemTempAlloc);
    GameObject* member = &root;
    for (;;)
    {
        if (member != nullptr)
        {
            if (member->IsActivating())
            {
                // Unreachable after the refusal check, unless a callback
                // started a pass; the member and its subtree then stay.
                LogDestroyError(kGameObjectActivatingMessage, member);
            }
            else if (!member->IsDestroying())
            {
                GameObject::InvokeDestroyedCallback(member);
                member->WillDestroyGameObject();
                total += static_cast<unsigned>(member->GetComponentCount()) + 1;
                PushChildrenReversed(member->QueryTransform(), pending);
            }
        }
        if (pending.empty())
            break;
        member = PopGameObject(pending);
    }
    return total;
}

// Drops the links between a transform being destroyed and its children
// that are destroyed with it. The children reach the worker in earlier
// batches than their parent and may be freed before the parent's first
// deletion step runs, which must then find nothing of them. A child that
// stays (skipped while in an activation pass) keeps its link, so that the
// parent's clean-up gives it a tree of its own.
void UnlinkDestroyedChildren(Transform& transform)
{
    Transform::TransformComList& children = transform.GetChildrenInternal();
    size_t kept = 0;
    for (size_t i = 0; i < children.size(); ++i)
    {
        Transform* child = children[i];
        GameObject* childGameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childGameObject != nullptr && childGameObject->IsDestroying())
            child->SetParentInternal(nullptr);
        else
            children[kept++] = child;
    }
    children.resize_uninitialized(kept);
}

// Depth first, children before parents: each member's children, then its
// components in list order, then the member. Only members marked by the
// pre-destroy pass are taken.
void CollectDestroyOrder(GameObject& root, dynamic_array<Object*>& order)
{
    struct Frame
    {
        GameObject* gameObject;
        int nextChild;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    stack.push_back(Frame{&root, 0});
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        Transform* transform = frame.gameObject->QueryTransform();
        if (transform != nullptr && frame.nextChild < transform->GetChildrenCount())
        {
            GameObject* child = transform->GetChild(frame.nextChild++).GetGameObjectPtr();
            if (child == nullptr)
                continue;
            if (!child->IsDestroying())
            {
                if (child->IsActivating())
                    LogDestroyError(kGameObjectActivatingMessage, child);
                continue;
            }
            stack.push_back(Frame{child, 0});
            continue;
        }
        GameObject* gameObject = frame.gameObject;
        stack.resize_uninitialized(stack.size() - 1);
        if (transform != nullptr)
            UnlinkDestroyedChildren(*transform);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            if (Kavex::Component* component = gameObject->GetComponentPtrAtIndex(i))
                order.push_back(component);
        order.push_back(gameObject);
    }
}

// Hands objects to the worker in batches of at most kMaxBatchDeleteObjects;
// each batch is committed as soon as it is full.
void BatchDestroy(const dynamic_array<Object*>& order)
{
    BatchDelete batch;
    batch.reservedObjectCount = 0;
    batch.objectCount = 0;
    batch.objects = nullptr;
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (batch.objectCount == batch.reservedObjectCount)
        {
            CommitBatchDelete(batch);
            CreateBatchDelete(batch, static_cast<unsigned>(order.size() - i));
        }
        Object* object = order[i];
        if (object->IsPersistent())
            GetPersistentManager().MakeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
        AddObjectToBatchDelete(batch, object);
    }
    CommitBatchDelete(batch);
}

// Takes a transform out of its parent's child list and gives the slots of
// its subtree back to the tree's storage (their handles too); the
// transforms of the subtree are left without storage and the father link is
// cut. The rest of the tree keeps its slots, values and interests.
void DetachFromParentReleasingSlots(Transform& transform)
{
    if (transform.GetParent() == nullptr)
    {
        // A root keeps its storage, freed with it; its handles and the
        // systems' notice of the destruction go now.
        transform.RemoveFromParent(Transform::kReleaseHierarchySlots);
        return;
    }
    dynamic_array<Transform*> members(kMemTempAlloc);
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy != nullptr)
    {
        const TransformHierarchy& h = *access.hierarchy;
        int32_t slot = access.index;
        for (uint32_t k = h.deepChildCount[access.index]; k > 0; --k)
        {
            members.push_back(h.transformPointers[slot]);
            slot = h.nextIndices[slot];
        }
    }
    transform.RemoveFromParent(Transform::kReleaseHierarchySlots);
    transform.SetParentInternal(nullptr);
    for (Transform* member : members)
        member->SetTransformAccessInternal(TransformAccess::Null());
}

// Detaches a transform that stays: it leaves its tree's storage and gets
// one of its own.
void DetachKeepingStorage(Transform& transform)
{
    if (transform.GetParent() == nullptr)
        return;
    DetachFromParentReleasingSlots(transform);
    transform.RebuildTransformHierarchy();
}

void DestroyComponentHighLevel(Kavex::Component& component, bool force)
{
    if (MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour*>(&component))
        if (behaviour->IsDestroying())
        {
            LogDestroyError(kMultipleDestructionMessage, nullptr);
            return;
        }
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    if ((GetExecutionRestrictions() & kDisableImmediateDestruction) != 0)
    {
        LogDestroyError("Destroying components immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead.",
                        &component);
        return;
    }
    if (gameObject->IsDestroying())
    {
        LogDestroyError(kMultipleDestructionMessage, nullptr);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogDestroyError("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject);
        return;
    }
    if (!force)
    {
        core::string error;
        if (!CanReplaceComponent(component, nullptr, &error))
        {
            LogDestroyError(error.c_str(), &component);
            return;
        }
    }
    if (component.Is<Transform>())
    {
        const char* className = component.GetType()->GetName();
        LogDestroyError(Format("Can't destroy %s component of '%s'. If you want to destroy the game object, please "
                               "call 'Destroy' on the game object instead. Destroying the %s component is not "
                               "allowed.",
                               className, gameObject->GetName(), className)
                            .c_str(),
                        &component);
        return;
    }

    // The component may destroy itself while it hears it is going.
    const int instanceID = component.GetInstanceID();
    if (gameObject->IsActive())
    {
        component.Deactivate(kDeactivateBeforeComponentDestroy);
        if (Object::IDToPointer(instanceID) != &component)
            return;
    }
    component.WillDestroyComponent();
    if (Object::IDToPointer(instanceID) != &component)
        return;
    const int index = gameObject->GetComponentIndex(&component);
    if (index >= 0)
        gameObject->RemoveComponentAtIndex(index);
    else
        LogDestroyError("Component Removing internal failure", nullptr);
    DestroySingleObject(&component);
}

void DestroyGameObjectHighLevel(GameObject& gameObject)
{
    if ((GetExecutionRestrictions() & kDisableImmediateDestruction) != 0)
    {
        LogDestroyError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead.",
                        &gameObject);
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogDestroyError(kMultipleDestructionMessage, nullptr);
        return;
    }
    if (gameObject.IsActivating())
    {
        LogDestroyError(kGameObjectActivatingMessage, &gameObject);
        return;
    }
    Transform* transform = gameObject.QueryTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentGameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (parentGameObject != nullptr &&
        (parentGameObject->GetActivationStateInternal() & kActivatingChildrenStates) != 0)
    {
        LogDestroyError("Cannot destroy GameObject while it's parent is being activated or deactivated.", &gameObject);
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

void UnloadComponents(GameObject& gameObject)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Kavex::Component* component = gameObject.GetComponentPtrAtIndex(i))
            delete_object_internal(component);
}
} // namespace

bool CheckAllowDestruction(Object* object)
{
    if (object == nullptr || (object->GetHideFlags() & Object::kDontAllowDestruction) == 0)
        return true;
    LogDestroyError(Format("Destroying object \"%s\" is not allowed at this time.", object->GetName()).c_str(), object);
    return false;
}

void DestroyObjectHighLevel(Object* object, bool forceDestroy)
{
    if (object == nullptr)
        return;
    PROFILER_AUTO(&gDestroyMarker);
    if (Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(object))
    {
        DestroyComponentHighLevel(*component, forceDestroy);
        return;
    }
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject*>(object))
    {
        DestroyGameObjectHighLevel(*gameObject);
        return;
    }
    const Kavex::Type* assetBundle = AssetBundleType();
    if (assetBundle != nullptr && object->IsDerivedFrom(assetBundle))
    {
        LogDestroyError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                        "AssetBundle.",
                        object);
        return;
    }
    DestroySingleObject(object);
}

void DestroyGameObjectHierarchy(GameObject& gameObject)
{
    // A member in the middle of an activation pass refuses the whole
    // destruction: destroying the rest would leave it alive under freed
    // parents.
    if (GameObject* activating = FindActivatingMember(gameObject))
    {
        LogDestroyError(kGameObjectActivatingMessage, activating);
        return;
    }
    if (gameObject.IsDestroying())
        return;
    gameObject.Deactivate(kWillDestroyGameObjectDeactivate);
    const unsigned total = RunPreDestroyPass(gameObject);
    if (Transform* transform = gameObject.QueryTransform())
        DetachFromParentReleasingSlots(*transform);
    if (total == 0)
        return;
    dynamic_array<Object*> order(kMemTempAlloc);
    order.reserve(total);
    if (gameObject.IsDestroying())
        CollectDestroyOrder(gameObject, order);
    BatchDestroy(order);
}

void DestroyTransformComponentAndChildHierarchy(Transform& transform)
{
    if (transform.GetChildrenCount() == 0)
    {
        DetachKeepingStorage(transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        GameObject* child = transform.GetChild(i).GetGameObjectPtr();
        if (child == nullptr)
            continue;
        if (GameObject* activating = FindActivatingMember(*child))
        {
            LogDestroyError(kGameObjectActivatingMessage, activating);
            return;
        }
    }
    // Ids, since callbacks of one child's hierarchy may touch the list.
    dynamic_array<int> children(kMemTempAlloc);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        children.push_back(transform.GetChild(i).GetInstanceID());
    unsigned total = 0;
    for (int id : children)
    {
        Transform* child = Object::IDToPointer<Transform>(id);
        GameObject* childGameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childGameObject == nullptr || childGameObject->IsDestroying())
            continue;
        childGameObject->Deactivate(kWillDestroyGameObjectDeactivate);
        total += RunPreDestroyPass(*childGameObject);
    }
    // The children's subtrees leave the tree's storage and the transform's
    // list before any of them reaches the worker.
    for (int id : children)
        if (Transform* child = Object::IDToPointer<Transform>(id))
            if (child->GetParent() == &transform && child->GetGameObjectPtr() != nullptr &&
                child->GetGameObjectPtr()->IsDestroying())
                DetachFromParentReleasingSlots(*child);
    DetachKeepingStorage(transform);
    if (total == 0)
        return;
    dynamic_array<Object*> order(kMemTempAlloc);
    order.reserve(total);
    for (int id : children)
    {
        Transform* child = Object::IDToPointer<Transform>(id);
        GameObject* childGameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childGameObject != nullptr && childGameObject->IsDestroying())
            CollectDestroyOrder(*childGameObject, order);
    }
    BatchDestroy(order);
}

void UnloadGameObjectAndComponents(GameObject& gameObject)
{
    AutoLockObjectCreation lock;
    UnloadComponents(gameObject);
    delete_object_internal(&gameObject);
}

void UnloadGameObjectHierarchy(GameObject& gameObject)
{
    AutoLockObjectCreation lock;
    // Children first, each subtree wholly and in child order; the lists are
    // read before anything of a level is deleted.
    dynamic_array<Object*> order(kMemTempAlloc);
    struct Frame
    {
        GameObject* gameObject;
        int nextChild;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    stack.push_back(Frame{&gameObject, 0});
    while (!stack.empty())
    {
        Frame& frame = stack.back();
        Transform* transform = frame.gameObject->QueryTransform();
        if (transform != nullptr && frame.nextChild < transform->GetChildrenCount())
        {
            if (GameObject* child = transform->GetChild(frame.nextChild++).GetGameObjectPtr())
                stack.push_back(Frame{child, 0});
            continue;
        }
        order.push_back(frame.gameObject);
        stack.resize_uninitialized(stack.size() - 1);
    }
    for (Object* member : order)
    {
        GameObject& unloaded = static_cast<GameObject&>(*member);
        UnloadComponents(unloaded);
        delete_object_internal(&unloaded);
    }
}
