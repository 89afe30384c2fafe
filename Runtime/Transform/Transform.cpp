#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Logging/LogAssert.h"

KAVEX_IMPLEMENT_CORE_CLASS(Transform, 4, kTypeNoFlags);

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Kavex::Component(label, mode)
    , m_LocalPosition(0.0f, 0.0f, 0.0f)
    , m_LocalRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_LocalScale(1.0f, 1.0f, 1.0f)
    , m_Father(nullptr)
    , m_Children(GetMemoryLabel())
    , m_TransformData(TransformAccess::Null())
{
}

Transform::~Transform()
{
}

void Transform::Reset()
{
    Kavex::Component::Reset();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

void Transform::MainThreadCleanup()
{
    // A dying transform leaves its hierarchy: storage that names it goes,
    // the parent forgets it and the children become roots.
    ClearTransformHierarchyAndApplyToSerializedData();
    if (m_Father != nullptr)
    {
        TransformComList::iterator it = m_Father->Find(this);
        if (it != m_Father->m_Children.end())
            m_Father->m_Children.erase(it);
        m_Father = nullptr;
    }
    for (Transform* child : m_Children)
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
    m_Children.clear();
    Kavex::Component::MainThreadCleanup();
}

Transform::TransformComList::iterator Transform::Find(const Transform* child)
{
    TransformComList::iterator it = m_Children.begin();
    for (; it != m_Children.end(); ++it)
        if (*it == child)
            break;
    return it;
}

Transform& Transform::GetRoot()
{
    // Brent's cycle detection: a parent chain read from damaged data may
    // loop, and then the walk stops where the loop closes.
    Transform* current = this;
    Transform* saved = this;
    unsigned power = 1;
    unsigned length = 0;
    while (current->m_Father != nullptr)
    {
        Transform* next = current->m_Father;
        if (next == saved)
            break;
        current = next;
        if (++length == power)
        {
            saved = current;
            power *= 2;
            length = 0;
        }
    }
    return *current;
}

bool Transform::IsAncestorOf(const Transform& other) const
{
    const Transform* saved = &other;
    unsigned power = 1;
    unsigned length = 0;
    for (const Transform* current = other.m_Father; current != nullptr; current = current->m_Father)
    {
        if (current == this)
            return true;
        if (current == saved)
            return false; // a loop that does not contain this transform
        if (++length == power)
        {
            saved = current;
            power *= 2;
            length = 0;
        }
    }
    return false;
}

namespace
{
void LogTransformError(const char* message, const Transform& transform)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagError, transform.GetInstanceID());
}

bool IsInActivationOrDestruction(const Transform* transform)
{
    if (transform == nullptr)
        return false;
    const GameObject* gameObject = transform->GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->IsActivating() || gameObject->IsDestroying());
}
} // namespace

bool Transform::SetParent(Transform* parent, SetParentOption options)
{
    (void)options; // local values always stay: there are no world values here
    if (IsInActivationOrDestruction(this) || IsInActivationOrDestruction(parent))
    {
        LogTransformError("Cannot change GameObject hierarchy while activating or deactivating the parent.", *this);
        return false;
    }
    if (parent == this || (parent != nullptr && IsAncestorOf(*parent)))
    {
        LogTransformError("A transform cannot become a child of itself or of one of its own children.", *this);
        return false;
    }
    if (parent == m_Father)
        return true;

    ClearTransformHierarchyAndApplyToSerializedData();
    if (parent != nullptr)
        parent->ClearTransformHierarchyAndApplyToSerializedData();

    if (m_Father != nullptr)
    {
        TransformComList::iterator it = m_Father->Find(this);
        if (it != m_Father->m_Children.end())
            m_Father->m_Children.erase(it);
    }
    m_Father = parent;
    if (parent != nullptr)
        parent->m_Children.push_back(this);

    SendTransformParentingMessages();
    return true;
}

void Transform::SendTransformParentingMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    gameObject->TransformParentHasChanged();

    // Depth first over children whose parent pointer agrees, never back
    // into this transform: a damaged children list cannot make it loop.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (GameObject* owner = transform->GetGameObjectPtr())
        {
            MessageData data;
            owner->SendMessageAny(kTransformParentChanged, data);
        }
        for (size_t i = transform->m_Children.size(); i-- > 0;)
        {
            Transform* child = transform->m_Children[i];
            if (child != nullptr && child != this && child->m_Father == transform)
                pending.push_back(child);
        }
    }
}

void Transform::EnsureTransformHierarchyExists()
{
    if (m_TransformData.hierarchy != nullptr)
        return;
    Transform& root = GetRoot();
    if (root.m_TransformData.hierarchy != nullptr)
        root.ClearTransformHierarchyAndApplyToSerializedData();

    TransformHierarchy* hierarchy = KAVEX_NEW(TransformHierarchy, GetMemoryLabel())(GetMemoryLabel());
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (transform->m_TransformData.hierarchy != nullptr)
            transform->ClearTransformHierarchyAndApplyToSerializedData();
        transform->m_TransformData.hierarchy = hierarchy;
        transform->m_TransformData.index = static_cast<uint32_t>(hierarchy->mainThreadOnlyTransformPointers.size());
        hierarchy->mainThreadOnlyTransformPointers.push_back(transform);
        for (size_t i = transform->m_Children.size(); i-- > 0;)
        {
            Transform* child = transform->m_Children[i];
            if (child != nullptr && child != &root && child->m_Father == transform)
                pending.push_back(child);
        }
    }
}

void Transform::ClearTransformHierarchyAndApplyToSerializedData()
{
    TransformHierarchy* hierarchy = m_TransformData.hierarchy;
    if (hierarchy == nullptr)
        return;
    ApplyRuntimeToSerializedData();
    for (Transform* transform : hierarchy->mainThreadOnlyTransformPointers)
        if (transform != nullptr && transform->m_TransformData.hierarchy == hierarchy)
            transform->m_TransformData = TransformAccess::Null();
    m_TransformData = TransformAccess::Null();
    const MemLabelId label = hierarchy->label;
    KAVEX_DELETE(hierarchy, label);
}

void Transform::RebuildTransformHierarchy()
{
    GetRoot().ClearTransformHierarchyAndApplyToSerializedData();
    ClearTransformHierarchyAndApplyToSerializedData();
    EnsureTransformHierarchyExists();
}
