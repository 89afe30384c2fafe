#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Transform;
class AwakeFromLoadQueue;
struct MessageIdentifier;
struct MessageData;
template<class T>
class PPtr;

// An engine object that does nothing itself: it holds an ordered list of
// components, a name, a layer, a tag and an active flag, and everything it
// does is done by its components.
//
// The list keeps, for each entry, the component's runtime type index beside
// the pointer, so that a query by type is one subtraction and one unsigned
// comparison per entry and never touches a component. Exactly one transform
// is meant to stand at index 0; the internal adders do not enforce it, the
// high-level adders and EnsureUniqueTransform do. The game object does not
// own its components. Main thread only: nothing here takes a lock.
class GameObject : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(GameObject, EditorExtension);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // One entry of the component list. Natural size: the type index and a
    // pointer (16 bytes on a 64-bit build).
    struct ComponentPair
    {
        int32_t typeIndex;
        Kavex::Component* component;

        static ComponentPair FromComponent(Kavex::Component* component)
        {
            ComponentPair pair;
            pair.SetComponentPtr(component);
            return pair;
        }
        // The pointer and its type's runtime index; null gives (-1, null).
        void SetComponentPtr(Kavex::Component* newComponent);
        Kavex::Component* GetComponentPtr() const { return component; }
        uint32_t GetTypeIndex() const { return static_cast<uint32_t>(typeIndex); }

        // Stored as its reference alone; reading recomputes the type index.
        static const char* GetTypeString() { return "ComponentPair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    static_assert(sizeof(ComponentPair) == 2 * sizeof(void*), "a pair has its natural size");

    typedef dynamic_array<ComponentPair> Container;

    // Values of m_ActivationState.
    enum ActivationState
    {
        kNotActivating = 0,
        kActivatingToActive = 1,     // first pass, the object ends active
        kQueueingAwake = 2,          // second pass, components queued for waking
        kActivatingToInactive = 4,   // first pass, the object ends inactive
        kDeactivatingComponents = 8, // second pass, components being deactivated
        kBeingDestroyed = 16,
        kPassInProgressMask = 1 | 2 | 4 | 8
    };

    static constexpr uint8_t kActiveNotComputed = 255;
    static constexpr uint64_t kDefaultCullSceneMask = 0x8000000000000000ull;
    static constexpr int kLayerCount = 32;

    GameObject(MemLabelId label, ObjectCreationMode mode);

    // --- component list -------------------------------------------------

    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    // The index must be below the component count.
    Kavex::Component* GetComponentPtrAtIndex(int index) const { return m_Component[index].component; }
    Kavex::Component& GetComponentAtIndex(int index) const { return *m_Component[index].component; }
    uint32_t GetComponentTypeIndexAtIndex(int index) const { return m_Component[index].GetTypeIndex(); }
    const Container& GetComponentContainer() const { return m_Component; }
    Container& GetComponentContainerInternal() { return m_Component; }

    // Appends, makes the component part of this game object and wakes it
    // (activation mode when active). Checks nothing: no duplicates, no
    // conflicts, no second transform, no message.
    void AddComponentInternal(Kavex::Component* component);
    // Attaches, sets hide flags, rebuilds the mask, wakes: the steps that
    // follow an append or an insert.
    void FinalizeAddComponentInternal(Kavex::Component* component);
    // Appends and sets the back reference; nothing else.
    static void AddComponentInternal(GameObject& gameObject, Kavex::Component& component);
    // Inserts at index 0, then FinalizeAddComponentInternal.
    void AddFirstTransformComponentInternal(Transform* transform);
    // Erases the entry, detaches the component (which lives on), tells the
    // remaining components through "OnDidRemoveComponent", rebuilds the mask.
    void RemoveComponentAtIndex(int index);
    // Erases and detaches when listed; no message, no mask update.
    static void RemoveComponentFromGameObjectInternal(Kavex::Component& component);
    // Overwrites the entry with the referenced object; nothing else changes.
    void SetComponentAtIndexInternal(PPtr<Kavex::Component> reference, int index);
    // Exchanges two entries; enabled behaviours among them are switched off
    // and on so that managers calling them in list order re-register them.
    void SwapComponents(int a, int b);
    // The lowest index holding the component, -1 when not listed.
    int GetComponentIndex(const Kavex::Component* component) const;

    // The first component (lowest index) whose type is the type or derives
    // from it; null when none does. Touches no component: one subtraction
    // and one unsigned comparison per entry, four entries a step so that the
    // end is tested once per four (long lists are the slow case).
    Kavex::Component* QueryComponentByType(const Kavex::Type* type) const
    {
        const uint32_t first = type->GetRuntimeTypeIndex();
        const uint32_t count = type->GetDescendantCount();
        const ComponentPair* pair = m_Component.begin();
        const ComponentPair* const end = m_Component.end();
        for (; end - pair >= 4; pair += 4)
        {
            if (pair[0].GetTypeIndex() - first < count)
                return pair[0].component;
            if (pair[1].GetTypeIndex() - first < count)
                return pair[1].component;
            if (pair[2].GetTypeIndex() - first < count)
                return pair[2].component;
            if (pair[3].GetTypeIndex() - first < count)
                return pair[3].component;
        }
        for (; pair != end; ++pair)
            if (pair->GetTypeIndex() - first < count)
                return pair->component;
        return nullptr;
    }
    // The first component of exactly that type.
    Kavex::Component* QueryComponentByExactType(const Kavex::Type* type) const;
    template<class T>
    T* QueryComponent() const
    {
        return static_cast<T*>(QueryComponentByType(TypeOf<T>()));
    }
    template<class T>
    T& GetComponent() const
    {
        T* component = QueryComponent<T>();
        Assert(component != nullptr);
        return *component;
    }
    // The transform: the first entry in Transform's range, never assumed to
    // be index 0. Null when there is none.
    Transform* QueryTransform() const;
    Transform& GetTransform() const;

    // --- supported messages ---------------------------------------------

    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    // Rebuilds the mask from the components and tells them when it changed;
    // a game object being destroyed keeps an empty mask.
    void SetSupportedMessagesDirty();
    // Rebuilds the mask without telling anyone.
    uint32_t GetSupportedMessagesRecalculate();
    void InvalidateSupportedMessages() { m_SupportedMessages = 0; }

    // --- messages -------------------------------------------------------

    // To every component whose type handles the message, in list order; the
    // list length is read afresh at every step. Warns, and delivers all the
    // same, while the execution restrictions forbid sending.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    // Whether some component would handle the message.
    bool WillHandleMessage(const MessageIdentifier& message);

    // --- life cycle -----------------------------------------------------

    // Marks the game object as being destroyed (for good) and tells every
    // component, before anything is destroyed.
    void WillDestroyGameObject();
    // Keeps every listed component reachable for the unused-object collector.
    void MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& state) const;
    bool IsDestroying() const { return m_ActivationState == kBeingDestroyed; }
    bool IsActivating() const { return (m_ActivationState & kPassInProgressMask) != 0; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Read from a file, the list keeps only the components that were
    // loaded and name this game object back (each once); the others are
    // dropped with one warning, so that activation and teardown follow
    // nothing the load did not verify.
    void DropUnlinkedComponents();
    void Reset() override;
    void CheckConsistency() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(HideFlags flags) override;
    // The game object's own hide flags, no component's.
    void SetHideFlagsObjectOnly(HideFlags flags);
    void ThreadedCleanup() {}

    static void InitializeClass();
    static void CleanupClass();

    // --- activation -----------------------------------------------------

    // Active: self-active, not persistent, and every ancestor active. Cached.
    bool IsActive() const;
    // The self-active flags of this and all ancestors; no cache.
    bool IsActiveIgnoreImplicitPrefab() const;
    bool IsSelfActive() const { return m_IsActive; }
    void SetSelfActive(bool value);
    void Activate();
    void Deactivate(DeactivateOperation operation);
    // One pass from this game object with a fresh awake queue; no self-active
    // flag changes.
    void ActivateAwakeRecursively(DeactivateOperation operation = kNormalDeactivate);
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    // The self-active flag of every descendant (deepest first), then this one;
    // no pass runs and no cache changes.
    void MarkActiveRecursively(bool value);
    void SetActiveRecursivelyDeprecated(bool value);
    // After the transform's parent changed: the hierarchy follows its new
    // parent's state.
    void TransformParentHasChanged();
    // Links this game object into the manager list its tag selects when
    // active, and out of both otherwise.
    void UpdateActiveGONode();

    // --- properties -----------------------------------------------------

    int GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // 0 to 31; anything else logs an error and changes nothing.
    void SetLayer(int layer);
    uint32_t GetTag() const { return m_Tag; }
    void SetTag(uint32_t tag);
    void SetCullSceneMask(uint64_t mask);
    // The mask of the transform's scene; all bits when there is none.
    uint64_t GetCullSceneMask() const;
    uint64_t GetStoredCullSceneMask() const { return m_CullSceneMask; }

    bool GetIsStaticDeprecated() const { return false; }
    void SetIsStaticDeprecated(bool) {}
    bool IsStaticBatchable() const { return false; }

    // Layer, tag, self-active flag and name; the target's cached state is
    // then not computed.
    void CopyProperties(GameObject& target) const;

    static void RegisterSetGONameCallback(void (*callback)(GameObject*));
    static void RegisterDestroyedCallback(void (*callback)(GameObject*));
    static void InvokeDestroyedCallback(GameObject* gameObject);

    // --- serialization --------------------------------------------------

    template<class TransferFunction>
    void TransferComponents(TransferFunction& transfer);

    // --- transform repair -----------------------------------------------

    // Merges every transform into one, at index 0; adds one when there is
    // none. False when duplicates were found.
    bool EnsureUniqueTransform(bool anyOtherTypeWins, bool mergePersistent);
    // Replaces the transform at index 0 by another one, which takes over its
    // place in the hierarchy; the old one is destroyed.
    void ReplaceTransformComponentInternal(Transform* replacement);

    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }
    uint8_t GetActiveCacheInternal() const { return m_IsActiveCached; }
    int GetActivationStateInternal() const { return m_ActivationState; }

protected:
    ~GameObject() override;
    // Leaves the manager's lists of active and tagged game objects: they
    // are shared with the main thread, and the rest of a batch delete runs
    // on a thread of its own.
    void MainThreadCleanup() override;

private:
    void SetLayerFromStorage(uint32_t layer);
    void RunActivationPass(DeactivateOperation operation);
    // IsActive without a cycle: the parent chain is walked upwards once.
    bool ComputeIsActive() const;

    Container m_Component;
    uint64_t m_CullSceneMask;
    int32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_IsActiveCached;
    int32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;
};

// The two lists of active game objects that searches by tag walk instead of
// every object: tagged ones (tag not 0) and untagged ones. An inactive game
// object is in neither. One instance between InitializeClass and
// CleanupClass of GameObject.
class GameObjectManager
{
public:
    typedef List<ListNode<GameObject>> GameObjectList;

    static void StaticInitialize();
    static void StaticDestroy();

    GameObjectList m_TaggedNodes;
    GameObjectList m_ActiveNodes;

    static GameObjectManager* s_Instance;
};

GameObjectManager& GetGameObjectManager();

// Where a loaded object comes from, for load warnings: " (path ID <id> in
// '<file>')" while it still knows its file, else " in the scene '<path>'"
// while a scene integrates, else empty.
core::string LoadedObjectLocation(const Object& object);

bool IsWorldPlaying();
void SetIsWorldPlaying(bool value);

template<class T>
T* Kavex::Component::QueryComponent() const
{
    return GetGameObject().QueryComponent<T>();
}
