#include "Runtime/JSONSerialize/JSONTypes.h"

#include <new>

namespace
{
// A string, number, boolean or null owns at most its own copy of a string,
// which its destructor frees without recursing.
bool IsContainerWithChildren(const JSONValue& value)
{
    return (value.IsArray() && value.Size() != 0) || (value.IsObject() && value.MemberCount() != 0);
}
} // namespace

void ReleaseJSONValue(JSONValue& root)
{
    if (!IsContainerWithChildren(root))
    {
        root.SetNull();
        return;
    }
    // Post-order without recursion: a container is freed once every child
    // that is a container itself has been released.
    struct Entry
    {
        JSONValue* node;
        bool expanded;
    };
    dynamic_array<Entry> stack(kMemTempAlloc);
    stack.push_back(Entry{&root, false});
    while (!stack.empty())
    {
        Entry& top = stack.back();
        JSONValue* node = top.node;
        if (!top.expanded)
        {
            top.expanded = true;
            if (node->IsArray())
            {
                for (JSONValue* element = node->Begin(); element != node->End(); ++element)
                {
                    if (IsContainerWithChildren(*element))
                        stack.push_back(Entry{element, false});
                }
            }
            else
            {
                for (JSONValue::MemberIterator member = node->MemberBegin(); member != node->MemberEnd(); ++member)
                {
                    if (IsContainerWithChildren(member->value))
                        stack.push_back(Entry{&member->value, false});
                }
            }
            continue;
        }
        stack.resize_uninitialized(stack.size() - 1);
        // The children left are strings and scalars (and emptied
        // containers): their destructors do not recurse.
        if (node->IsArray())
        {
            for (JSONValue* element = node->Begin(); element != node->End(); ++element)
            {
                if (!element->IsNumber() && !element->IsBool() && !element->IsNull())
                    element->~JSONValue();
            }
            JSONAllocator::Free(node->Begin());
        }
        else
        {
            JSONValue::Member* members = &*node->MemberBegin();
            for (JSONValue::MemberIterator member = node->MemberBegin(); member != node->MemberEnd(); ++member)
            {
                member->name.~JSONValue();
                member->value.~JSONValue();
            }
            JSONAllocator::Free(members);
        }
        // The buffer is gone: the node becomes null without its destructor.
        new (node) JSONValue();
    }
}
