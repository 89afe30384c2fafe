#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Transform/Transform.h"

// Every walk of a hierarchy here is iterative: hierarchies may be deep, and
// a damaged one (read from bad data, or rewired by a repair) may loop. The
// downward walks follow only children whose parent pointer names the
// transform they are listed under and never come back to the transform they
// started from; each transform has one parent, so such a walk visits every
// transform at most once. The activation pass also meets a loop as a game
// object already in the pass, which it reports and skips.

namespace
{
ProfilerInformation gGameObjectActivate("GameObject.Activate", kProfilerScripts, ProfilerInformation::kNone);
ProfilerInformation gGameObjectDeactivate("GameObject.Deactivate", kProfilerScripts, ProfilerInformation::kNone);

GameObject* ParentGameObjectOf(const GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || transform->GetParent() == nullptr)
        return nullptr;
    return transform->GetParent()->GetGameObjectPtr();
}

void LogErrorForObject(const char* message, const Object* object)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagError, object != nullptr ? object->GetInstanceID() : 0);
}

// Brent's cycle detection over a chain of game objects: Step() tells whether
// the next one closes a loop.
class LoopDetector
{
public:
    explicit LoopDetector(const GameObject* start) : m_Saved(start), m_Power(1), m_Length(0) {}
    bool ClosesLoop(const GameObject* next)
    {
        if (next == m_Saved)
            return true;
        if (++m_Length == m_Power)
        {
            m_Saved = next;
            m_Power *= 2;
            m_Length = 0;
        }
        return false;
    }

private:
    const GameObject* m_Saved;
    unsigned m_Power;
    unsigned m_Length;
};

// A game object's own contribution to being active.
bool IsSelfActiveAndLive(const GameObject& gameObject)
{
    return gameObject.IsSelfActive() && !gameObject.IsPersistent();
}
} // namespace

// --- active state ----------------------------------------------------------

bool GameObject::IsActive() const
{
    if (m_IsActiveCached != kActiveNotComputed)
        return m_IsActiveCached != 0;
    return ComputeIsActive();
}

bool GameObject::ComputeIsActive() const
{
    // Up the chain to the first ancestor whose state is known, the root, or
    // the point where the chain loops (treated as the root). Every game
    // object on the way is active when none at or above it up there has its
    // own flag clear; remember the highest one that has.
    bool aboveTop = true;
    int count = 1;
    int highestInactive = IsSelfActiveAndLive(*this) ? -1 : 0;
    LoopDetector loop(this);
    for (const GameObject* current = this;;)
    {
        const GameObject* parent = ParentGameObjectOf(*current);
        if (parent == nullptr || loop.ClosesLoop(parent))
            break;
        if (parent->m_IsActiveCached != kActiveNotComputed)
        {
            aboveTop = parent->m_IsActiveCached != 0;
            break;
        }
        if (!IsSelfActiveAndLive(*parent))
            highestInactive = count;
        ++count;
        current = parent;
    }

    // The same walk again, caching each result. In a loop a game object can
    // occur twice; this one's own result is stored last.
    const GameObject* current = this;
    for (int i = 0; i < count; ++i)
    {
        current->m_IsActiveCached = (i > highestInactive && aboveTop) ? 1 : 0;
        if (i + 1 < count)
            current = ParentGameObjectOf(*current);
    }
    const bool result = highestInactive < 0 && aboveTop;
    m_IsActiveCached = result ? 1 : 0;
    return result;
}

bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    LoopDetector loop(this);
    for (const GameObject* current = this; current != nullptr;)
    {
        if (!current->m_IsActive)
            return false;
        const GameObject* parent = ParentGameObjectOf(*current);
        if (parent != nullptr && loop.ClosesLoop(parent))
            break;
        current = parent;
    }
    return true;
}

// --- activation passes -----------------------------------------------------

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    struct Frame
    {
        GameObject* gameObject;
        Transform* transform;
        int nextChild;
        bool changed;
        bool active;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);

    // Steps before the children: refuse a game object already in a pass,
    // recompute its state and mark the first pass.
    auto enter = [&stack](GameObject& gameObject) {
        if (gameObject.IsActivating())
        {
            LogErrorForObject("GameObject is already being activated or deactivated.", &gameObject);
            return;
        }
        Frame frame;
        frame.gameObject = &gameObject;
        if (gameObject.m_IsActiveCached != kActiveNotComputed)
        {
            const bool oldState = gameObject.m_IsActiveCached != 0;
            gameObject.m_IsActiveCached = kActiveNotComputed;
            frame.active = gameObject.IsActive();
            frame.changed = oldState != frame.active;
        }
        else
        {
            frame.active = gameObject.IsActive();
            frame.changed = true;
        }
        gameObject.m_ActivationState = frame.active ? kActivatingToActive : kActivatingToInactive;
        frame.transform = gameObject.QueryTransform();
        frame.nextChild = 0;
        stack.push_back(frame);
    };

    enter(*this);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.transform != nullptr && top.nextChild < top.transform->GetChildrenCount())
        {
            Transform* child = top.transform->GetChildrenInternal()[top.nextChild++];
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                enter(*child->GetGameObjectPtr()); // may grow the stack: top is not used after this
            continue;
        }

        const Frame frame = top;
        stack.resize_uninitialized(stack.size() - 1);
        GameObject& gameObject = *frame.gameObject;
        if (frame.changed)
        {
            gameObject.m_ActivationState = frame.active ? kQueueingAwake : kDeactivatingComponents;
            for (size_t i = 0; i < gameObject.m_Component.size(); ++i)
            {
                Kavex::Component* component = gameObject.m_Component[i].component;
                if (component == nullptr)
                    continue;
                if (frame.active)
                {
                    component->m_GameObject = &gameObject;
                    queue.Add(*component, nullptr, false, kDefaultAwakeFromLoadInvalid);
                }
                else
                {
                    component->Deactivate(operation);
                }
            }
            if (frame.active)
                gameObject.UpdateActiveGONode();
            else
                gameObject.m_ActiveGONode.unlink();
        }
        gameObject.m_ActivationState = kNotActivating;
    }
}

void GameObject::RunActivationPass(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeFromLoad(kActivateAwakeFromLoad, false);
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    RunActivationPass(operation);
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    profiler_begin_object(&gGameObjectActivate, GetInstanceID());
    if (m_ActivationState == kBeingDestroyed)
    {
        LogErrorForObject("GameObjects can not be made active when they are being destroyed.", this);
    }
    else
    {
        m_IsActive = true;
        RunActivationPass(kNormalDeactivate);
    }
    profiler_end(&gGameObjectActivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    profiler_begin_object(&gGameObjectDeactivate, GetInstanceID());
    if (IsActive())
    {
        m_IsActive = false;
        RunActivationPass(operation);
    }
    else
    {
        m_IsActive = false;
    }
    profiler_end(&gGameObjectDeactivate);
}

void GameObject::SetSelfActive(bool value)
{
    if (value)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

void GameObject::MarkActiveRecursively(bool value)
{
    Transform* start = QueryTransform();
    Assert(start != nullptr);
    if (start == nullptr)
    {
        m_IsActive = value;
        return;
    }

    // Post-order: every descendant before its parent, this game object last.
    struct Frame
    {
        Transform* transform;
        int nextChild;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    stack.push_back(Frame{start, 0});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.nextChild < top.transform->GetChildrenCount())
        {
            Transform* parent = top.transform;
            Transform* child = parent->GetChildrenInternal()[top.nextChild++];
            if (child != nullptr && child != start && child->GetParent() == parent)
                stack.push_back(Frame{child, 0});
            continue;
        }
        if (GameObject* gameObject = top.transform->GetGameObjectPtr())
            gameObject->m_IsActive = value;
        stack.resize_uninitialized(stack.size() - 1);
    }
}

void GameObject::SetActiveRecursivelyDeprecated(bool value)
{
    MarkActiveRecursively(value);
    RunActivationPass(kNormalDeactivate);
}

void GameObject::TransformParentHasChanged()
{
    if (m_IsActiveCached == kActiveNotComputed)
        return;
    RunActivationPass(kNormalDeactivate);
}

void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.unlink();
    if (!IsActive() || GameObjectManager::s_Instance == nullptr)
        return;
    GameObjectManager& manager = *GameObjectManager::s_Instance;
    if (m_Tag != 0)
        manager.m_TaggedNodes.push_back(m_ActiveGONode);
    else
        manager.m_ActiveNodes.push_back(m_ActiveGONode);
}

// --- properties ------------------------------------------------------------

namespace
{
const char* const kLayerRangeError =
    "A game object can only be in one layer. The layer needs to be in the range [0...31]";
}

void GameObject::SetLayer(int layer)
{
    if (static_cast<unsigned>(layer) >= static_cast<unsigned>(kLayerCount))
    {
        ErrorString(kLayerRangeError);
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetLayerFromStorage(uint32_t layer)
{
    // A stored layer outside the range would later shift a mask by 32 or
    // more: refuse it and keep the layer the object had.
    if (layer >= static_cast<uint32_t>(kLayerCount))
    {
        LogErrorForObject(kLayerRangeError, this);
        return;
    }
    m_Layer = static_cast<int32_t>(layer);
}

void GameObject::SetTag(uint32_t tag)
{
    m_Tag = static_cast<uint16_t>(tag);
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetCullSceneMask(uint64_t mask)
{
    Transform* start = QueryTransform();
    Assert(start != nullptr);
    if (start == nullptr)
    {
        m_CullSceneMask = mask;
        MessageData data;
        SendMessageAny(kCullSceneChanged, data);
        return;
    }

    // Masks are stored on the way down, messages sent on the way up.
    struct Frame
    {
        Transform* transform;
        int nextChild;
    };
    dynamic_array<Frame> stack(kMemTempAlloc);
    m_CullSceneMask = mask;
    stack.push_back(Frame{start, 0});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.nextChild < top.transform->GetChildrenCount())
        {
            Transform* parent = top.transform;
            Transform* child = parent->GetChildrenInternal()[top.nextChild++];
            if (child != nullptr && child != start && child->GetParent() == parent)
            {
                if (GameObject* gameObject = child->GetGameObjectPtr())
                    gameObject->m_CullSceneMask = mask;
                stack.push_back(Frame{child, 0});
            }
            continue;
        }
        GameObject* gameObject = top.transform->GetGameObjectPtr();
        stack.resize_uninitialized(stack.size() - 1);
        if (gameObject != nullptr)
        {
            MessageData data;
            gameObject->SendMessageAny(kCullSceneChanged, data);
        }
    }
}

uint64_t GameObject::GetCullSceneMask() const
{
    // The mask of the scene holding the transform; with no transform, or a
    // transform in no scene, every bit. Transforms belong to no scene yet.
    // The stored m_CullSceneMask is not what this answers.
    return ~0ull;
}

// --- manager ---------------------------------------------------------------

GameObjectManager* GameObjectManager::s_Instance = nullptr;

void GameObjectManager::StaticInitialize()
{
    Assert(s_Instance == nullptr);
    s_Instance = KAVEX_NEW_ALIGNED(GameObjectManager, kMemBaseObject, 16)();
}

void GameObjectManager::StaticDestroy()
{
    if (s_Instance == nullptr)
        return;
    // The lists let go of whatever is still linked, so no node is left
    // pointing at a freed head.
    s_Instance->m_TaggedNodes.clear();
    s_Instance->m_ActiveNodes.clear();
    KAVEX_DELETE(s_Instance, kMemBaseObject);
    s_Instance = nullptr;
}

GameObjectManager& GetGameObjectManager()
{
    Assert(GameObjectManager::s_Instance != nullptr);
    return *GameObjectManager::s_Instance;
}

void GameObject::InitializeClass()
{
    GameObjectManager::StaticInitialize();
}

void GameObject::CleanupClass()
{
    GameObjectManager::StaticDestroy();
}
