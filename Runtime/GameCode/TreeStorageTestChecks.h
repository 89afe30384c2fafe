#pragma once

// A check the destroy and clone tests run on the trees they leave behind.
#include <vector>

#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

// The storage invariants of a transform's tree: every slot on the thread
// names its transform, its parent slot is its father's, the thread is the
// depth-first order of the child lists, and the subtree counts add up.
inline bool IsTreeStorageConsistent(Transform& anyMember)
{
    Transform& root = anyMember.GetRoot();
    const TransformAccess access = root.GetTransformAccess();
    if (access.hierarchy == nullptr || access.index != 0)
        return false;
    const TransformHierarchy& h = *access.hierarchy;
    std::vector<Transform*> preorder;
    std::vector<Transform*> pending = {&root};
    while (!pending.empty())
    {
        Transform* t = pending.back();
        pending.pop_back();
        preorder.push_back(t);
        for (int i = t->GetChildrenCount(); i-- > 0;)
            pending.push_back(&t->GetChild(i));
    }
    if (h.deepChildCount[0] != preorder.size() || h.parentIndices[0] != -1)
        return false;
    int32_t slot = 0;
    for (Transform* t : preorder)
    {
        if (slot < 0 || h.transformPointers[slot] != t || t->GetTransformAccess().hierarchy != &h ||
            t->GetTransformAccess().index != slot)
            return false;
        if (t->GetParent() != nullptr && h.parentIndices[slot] != t->GetParent()->GetTransformAccess().index)
            return false;
        uint32_t count = 1;
        for (int i = 0; i < t->GetChildrenCount(); ++i)
            count += h.deepChildCount[t->GetChild(i).GetTransformAccess().index];
        if (h.deepChildCount[slot] != count)
            return false;
        slot = h.nextIndices[slot];
    }
    return slot == -1;
}
