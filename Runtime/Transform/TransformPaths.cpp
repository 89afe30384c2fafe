#include "Runtime/Transform/TransformPaths.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
// Shared by nested and absolute searches started from inside a search.
int s_TransformPathRecursionDepth = 0;

struct TransformPathDepthGuard
{
    TransformPathDepthGuard() { ++s_TransformPathRecursionDepth; }
    ~TransformPathDepthGuard() { --s_TransformPathRecursionDepth; }
};

const char* TransformPathName(const Transform& transform)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

bool TransformPathNameMatches(const Transform& transform, const char* component, size_t length)
{
    const char* name = TransformPathName(transform);
    return strlen(name) == length && memcmp(name, component, length) == 0;
}
} // namespace

Transform* FindRelativeTransformWithPath(Transform& from, const char* path, bool activeOnly)
{
    TransformPathDepthGuard guard;
    if (s_TransformPathRecursionDepth > kMaxTransformPathDepth)
        return nullptr;
    if (path[0] == '\0')
        return &from;
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const char* slash = strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : strlen(path);
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        Transform* father = from.GetParent();
        if (slash == nullptr || father == nullptr)
            return father;
        return FindRelativeTransformWithPath(*father, slash + 1, false);
    }

    for (int i = 0; i < from.GetChildrenCount(); ++i)
    {
        Transform& child = from.GetChild(i);
        if (activeOnly)
        {
            GameObject* gameObject = child.GetGameObjectPtr();
            if (gameObject == nullptr || !gameObject->IsActive())
                continue;
        }
        if (!TransformPathNameMatches(child, path, length))
            continue;
        if (slash == nullptr)
            return &child;
        if (Transform* found = FindRelativeTransformWithPath(child, slash + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformWithPathImpl(const char* path, GameObject& gameObject, bool absolute)
{
    const char* name = gameObject.GetName();
    const size_t length = strlen(name);
    if (strncmp(path, name, length) != 0 || (path[length] != '/' && path[length] != '\0'))
        return nullptr;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
        return nullptr;
    const char* rest = path + length;
    if (*rest == '/')
        ++rest;
    if (*rest == '\0')
        return transform;
    return FindRelativeTransformWithPath(*transform, rest, true);
}

Transform* FindActiveTransformWithPath(const char* path)
{
    const bool absolute = path[0] == '/';
    const char* rest = absolute ? path + 1 : path;
    if (rest[0] == '\0')
        return nullptr;
    GameObjectManager& manager = GetGameObjectManager();
    GameObjectManager::GameObjectList* lists[] = {&manager.m_TaggedNodes, &manager.m_ActiveNodes};
    for (GameObjectManager::GameObjectList* list : lists)
        for (GameObjectManager::GameObjectList::iterator it = list->begin(); it != list->end(); ++it)
            if (Transform* found = FindActiveTransformWithPathImpl(rest, *it->GetData(), absolute))
                return found;
    return nullptr;
}

void AppendTransformPath(core::string& path, const char* name)
{
    if (path.empty())
    {
        path = name;
        return;
    }
    path += "/";
    path += name;
}

core::string CalculateTransformPath(const Transform& transform, const Transform* root)
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    chain.reserve(32);
    for (const Transform* at = &transform; at != nullptr && at != root; at = at->GetParent())
        chain.push_back(at);

    core::string path(kMemString);
    path.reserve(512);
    for (size_t i = chain.size(); i-- > 0;)
    {
        path += TransformPathName(*chain[i]);
        if (i != 0)
            path += "/";
    }
    return path;
}

Transform* FindTransformWithName(Transform* from, const char* name)
{
    if (from == nullptr)
        return nullptr;
    // Depth-first pre-order without recursion.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(from);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (strcmp(TransformPathName(*transform), name) == 0)
            return transform;
        for (int i = transform->GetChildrenCount() - 1; i >= 0; --i)
            pending.push_back(&transform->GetChild(i));
    }
    return nullptr;
}

int GetTransformDepth(Transform& transform)
{
    int depth = 0;
    for (const Transform* at = transform.GetParent(); at != nullptr; at = at->GetParent())
        ++depth;
    return depth;
}
