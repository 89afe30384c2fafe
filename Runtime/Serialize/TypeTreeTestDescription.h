#pragma once

#include <cstdio>
#include <string>

#include "Runtime/Serialize/TypeTree.h"

// One line per node of a type tree, indented two spaces a level: name, type,
// byte size, meta flags, and "array" for an array node. Tests compare a
// class's whole tree with it in one readable block.
inline void DescribeTypeTreeNodeForTests(const TypeTreeIterator& node, int depth, std::string& out)
{
    char line[200];
    snprintf(line, sizeof(line), "%*s%s %s %d %#x%s\n", depth * 2, "", node.Name(), node.Type(),
             node.GetNode().m_ByteSize, node.GetNode().m_MetaFlag, node.GetNode().IsArray() ? " array" : "");
    out += line;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        DescribeTypeTreeNodeForTests(child, depth + 1, out);
}

inline std::string DescribeTypeTreeForTests(const TypeTree& tree)
{
    std::string out;
    DescribeTypeTreeNodeForTests(tree.Root(), 0, out);
    return out;
}
