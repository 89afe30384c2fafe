#include "Runtime/BaseClasses/GameObjectTransformRepair.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Format.h"

namespace
{
void LogRepairError(const core::string& message, const GameObject& gameObject)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagError, gameObject.GetInstanceID());
}

bool IsExactlyRectTransform(const Transform& transform)
{
    return transform.GetType() == TypeOf<UI::RectTransform>();
}

const char* ClassNameOf(const Kavex::Component* component)
{
    return component != nullptr ? component->GetType()->GetName() : "null";
}
} // namespace

void PrepareMergeTransformComponents(Transform& transform, bool& rootWasActive)
{
    rootWasActive = false;
    GameObject* rootObject = transform.GetRoot().GetGameObjectPtr();
    if (rootObject != nullptr && rootObject->IsActive())
    {
        rootWasActive = true;
        rootObject->Deactivate(kNormalDeactivate);
    }
}

void FinalizeMergeTransformComponents(Transform& transform, bool& rootWasActive)
{
    if (!rootWasActive)
        return;
    if (GameObject* rootObject = transform.GetRoot().GetGameObjectPtr())
        rootObject->Activate();
}

void MergeTransformComponents(Transform& source, Transform& target, bool copyLocalValues)
{
    Assert(&source != &target);
    source.EnsureTransformHierarchyExists();
    target.EnsureTransformHierarchyExists();

    const Vector3f position = source.GetLocalPosition();
    const Quaternionf rotation = source.GetLocalRotation();
    const Vector3f scale = source.GetLocalScale();

    source.ClearTransformHierarchyAndApplyToSerializedData();
    target.ClearTransformHierarchyAndApplyToSerializedData();
    // Scenes and their root lists are not part of this form of the hierarchy:
    // a transform belongs to no scene, so there are no roots to move.

    // A target below the source first leaves it, so that it can take the
    // source's place instead of staying under a transform that goes away.
    if (target.m_Father == &source)
    {
        Transform::TransformComList::iterator it = source.Find(&target);
        if (it != source.m_Children.end())
            source.m_Children.erase(it);
        target.m_Father = nullptr;
    }

    if (Transform* parent = source.m_Father)
    {
        source.m_Father = nullptr;
        Transform::TransformComList& siblings = parent->m_Children;
        Transform::TransformComList::iterator it = parent->Find(&source);
        if (it != siblings.end())
        {
            // A target that is the parent itself, or already has a parent,
            // only loses the source from that list; otherwise it takes the
            // source's place there.
            if (parent == &target || target.m_Father != nullptr)
            {
                siblings.erase(it);
            }
            else
            {
                *it = &target;
                target.m_Father = parent;
            }
        }
    }

    for (Transform* child : source.m_Children)
    {
        // The target among source's children stays where it is.
        if (child == nullptr || child == &target || target.Find(child) != target.m_Children.end())
            continue;
        // A child above the target would close a loop under it: it becomes
        // a root instead.
        if (child->IsAncestorOf(target))
        {
            child->m_Father = nullptr;
            continue;
        }
        child->m_Father = &target;
        target.m_Children.push_back(child);
    }
    Transform::TransformComList released(source.m_Children.get_memory_label());
    source.m_Children.swap(released);

    target.RebuildTransformHierarchy();

    if (copyLocalValues)
    {
        target.SetLocalPositionWithoutNotification(position);
        target.SetLocalRotationWithoutNotification(rotation);
        target.SetLocalScaleWithoutNotification(scale);
        if (IsExactlyRectTransform(target))
            static_cast<UI::RectTransform&>(target).SetAnchoredPositionWithoutNotification(
                Vector2f(position.x, position.y));
    }
}

bool GameObject::EnsureUniqueTransform(bool anyOtherTypeWins, bool mergePersistent)
{
    Transform* kept = nullptr;
    int keptIndex = -1;
    int found = 0;
    bool typeChanged = false;

    for (int i = 0; i < GetComponentCount(); ++i)
    {
        Kavex::Component* component = m_Component[i].component;
        if (component == nullptr || !component->IsDerivedFrom(TypeOf<Transform>()))
            continue;
        ++found;
        Transform* later = static_cast<Transform*>(component);
        if (kept == nullptr)
        {
            kept = later;
            keptIndex = i;
            continue;
        }
        if (!mergePersistent && IsPersistent())
            return false;

        const bool sameType = later->GetType() == kept->GetType();
        bool rootWasActive = false;
        if (typeChanged || sameType || (IsExactlyRectTransform(*kept) && !anyOtherTypeWins))
        {
            // The kept transform wins; it takes the later one's local values
            // only when their types differ.
            const bool copyLocalValues = !(typeChanged || sameType);
            typeChanged = typeChanged || !sameType;
            PrepareMergeTransformComponents(*later, rootWasActive);
            MergeTransformComponents(*later, *kept, copyLocalValues);
            RemoveComponentAtIndex(i);
            DestroySingleObject(later);
            FinalizeMergeTransformComponents(*kept, rootWasActive);
            --i;
        }
        else
        {
            typeChanged = true;
            PrepareMergeTransformComponents(*kept, rootWasActive);
            MergeTransformComponents(*kept, *later, true);
            RemoveComponentAtIndex(keptIndex);
            DestroySingleObject(kept);
            --i; // the later transform moved down into the gap
            kept = later;
            keptIndex = i;
            FinalizeMergeTransformComponents(*kept, rootWasActive);
        }
    }

    if (found == 0)
    {
        LogRepairError("Transform component could not be found on game object. Adding one!", *this);
        if (AddTransformComponentUnchecked(*this, TypeOf<Transform>()) != nullptr)
            keptIndex = GetComponentCount() - 1;
    }

    if (keptIndex > 0)
    {
        const ComponentPair pair = m_Component[keptIndex];
        m_Component.erase(m_Component.begin() + keptIndex);
        m_Component.insert(m_Component.begin(), pair);
    }
    return found < 2;
}

void GameObject::ReplaceTransformComponentInternal(Transform* replacement)
{
    Assert(replacement != nullptr && GetComponentCount() > 0);
    Transform* current = dynamic_pptr_cast<Transform*>(m_Component[0].component);
    Assert(current != nullptr && current != replacement);
    if (current == nullptr || current == replacement)
        return;

    current->EnsureTransformHierarchyExists();
    replacement->ClearTransformHierarchyAndApplyToSerializedData();

    if (Transform* parent = current->m_Father)
    {
        Transform::TransformComList::iterator it = parent->Find(current);
        if (it != parent->m_Children.end())
            *it = replacement;
        else
            parent->m_Children.push_back(replacement);
        replacement->m_Father = parent;
        current->m_Father = nullptr;
    }

    current->m_Children.swap(replacement->m_Children);
    for (Transform* child : replacement->m_Children)
        if (child != nullptr)
            child->m_Father = replacement;

    // The local values are read while the old transform still owns its slot.
    const Vector3f localPosition = current->GetLocalPosition();
    const Quaternionf localRotation = current->GetLocalRotation();
    const Vector3f localScale = current->GetLocalScale();
    const TransformAccess access = current->GetTransformAccess();
    if (access.hierarchy != nullptr)
    {
        access.hierarchy->transformPointers[access.index] = replacement;
        replacement->SetTransformAccessInternal(access);
        current->SetTransformAccessInternal(TransformAccess::Null());
    }

    m_Component[0].SetComponentPtr(replacement);

    // The runtime values of the slot are the old transform's; here they live
    // in the transforms themselves.
    replacement->SetLocalPositionWithoutNotification(localPosition);
    replacement->SetLocalRotationWithoutNotification(localRotation);
    replacement->SetLocalScaleWithoutNotification(localScale);
    replacement->ApplyRuntimeToSerializedData();
    if (IsExactlyRectTransform(*replacement))
    {
        const Vector3f position = replacement->GetLocalPosition();
        static_cast<UI::RectTransform*>(replacement)
            ->SetAnchoredPositionWithoutNotification(Vector2f(position.x, position.y));
    }

    FinalizeAddComponentInternal(replacement);
    current->m_GameObject = nullptr;
    DestroySingleObject(current);
}

void GameObject::CheckConsistency()
{
    EditorExtension::CheckConsistency();

    // 1. The same component listed more than once.
    for (int i = 0; i < GetComponentCount(); ++i)
    {
        Kavex::Component* component = m_Component[i].component;
        const int instanceID = component != nullptr ? component->GetInstanceID() : 0;
        for (int j = i + 1; j < GetComponentCount();)
        {
            Kavex::Component* other = m_Component[j].component;
            if ((other != nullptr ? other->GetInstanceID() : 0) != instanceID)
            {
                ++j;
                continue;
            }
            LogRepairError(Format("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                                  GetType()->GetName(), GetName(), ClassNameOf(component)),
                           *this);
            m_Component.erase(m_Component.begin() + j);
        }
    }

    // 2. Components that are neither live nor loadable, and empty entries.
    for (int i = 0; i < GetComponentCount();)
    {
        Kavex::Component* component = m_Component[i].component;
        const int instanceID = component != nullptr ? component->GetInstanceID() : 0;
        if (instanceID != 0 && IsObjectAvailable(instanceID))
        {
            ++i;
            continue;
        }
        LogRepairError("Component could not be loaded when loading game object. Cleaning up!", *this);
        m_Component.erase(m_Component.begin() + i);
    }

    // 3. Type indices from the components themselves.
    for (ComponentPair& pair : m_Component)
        pair.SetComponentPtr(pair.component);

    // 4. Back references.
    for (int i = 0; i < GetComponentCount();)
    {
        Kavex::Component* component = m_Component[i].component;
        if (component->m_GameObject == this)
        {
            ++i;
            continue;
        }
        if (component->m_GameObject == nullptr)
        {
            component->m_GameObject = this;
            LogRepairError(Format("Component (%s) has a broken GameObject reference. Fixing!", ClassNameOf(component)),
                           *this);
            ++i;
            continue;
        }
        LogRepairError(Format("Failed to load component (%s)! Removing it!", ClassNameOf(component)), *this);
        component->SetHideFlags(static_cast<HideFlags>(61));
        m_Component.erase(m_Component.begin() + i);
    }

    // 5. One transform, first.
    if (!EnsureUniqueTransform(false, false))
    {
        if (IsPersistent())
            LogRepairError("Prefab has multiple Transform components! Removing them automatically would not be safe.",
                           *this);
        else
            LogRepairError("GameObject has multiple Transform components! Merged into single one.", *this);
    }
}
