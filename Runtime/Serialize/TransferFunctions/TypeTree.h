#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The description of a serialized record: one node per field, its children
// the fields of the field. Made by GenerateTypeTreeTransfer, read by
// SafeBinaryRead.
struct TypeTreeNode
{
    core::string name;
    core::string type;
    int32_t byteSize = -1; // -1: variable (records, strings, arrays)
    uint32_t metaFlags = 0;
    int32_t version = 1;
    bool isArray = false;
    dynamic_array<TypeTreeNode*> children{kMemSerialization};

    TypeTreeNode() = default;
    TypeTreeNode(const TypeTreeNode&) = delete;
    TypeTreeNode& operator=(const TypeTreeNode&) = delete;
    ~TypeTreeNode();

    TypeTreeNode* AddChild();
    // The child of that name, or null.
    const TypeTreeNode* FindChild(const char* childName) const;
};

class TypeTree
{
public:
    TypeTree() = default;
    TypeTree(const TypeTree&) = delete;
    TypeTree& operator=(const TypeTree&) = delete;

    TypeTreeNode& Root() { return m_Root; }
    const TypeTreeNode& Root() const { return m_Root; }

private:
    TypeTreeNode m_Root;
};

inline TypeTreeNode::~TypeTreeNode()
{
    for (TypeTreeNode* child : children)
    {
        child->~TypeTreeNode();
        free_alloc_internal(child, kMemSerialization);
    }
}

inline TypeTreeNode* TypeTreeNode::AddChild()
{
    void* block = malloc_internal(sizeof(TypeTreeNode), alignof(TypeTreeNode), kMemSerialization, kAllocateOptionNone,
                                  __FILE__, __LINE__);
    TypeTreeNode* child = new (block) TypeTreeNode();
    children.push_back(child);
    return child;
}

inline const TypeTreeNode* TypeTreeNode::FindChild(const char* childName) const
{
    for (const TypeTreeNode* child : children)
        if (child->name == childName)
            return child;
    return nullptr;
}
