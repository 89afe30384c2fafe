#include "Runtime/Misc/UserList.h"

#include <algorithm>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool PointsAtNode(const UserListEntry& entry)
{
    return entry.indexInOther < 0;
}
} // namespace

UserList* UserListNode::GetList() const
{
    return static_cast<UserList*>(m_Entry.other);
}

void UserListNode::Clear()
{
    if (UserList* list = GetList())
        list->RemoveIndex(m_Entry.indexInOther);
    m_Entry.other = nullptr;
    m_Entry.indexInOther = -1;
}

UserListEntry& UserList::GetEntryInOther(int index)
{
    UserListEntry& entry = m_Entries[index];
    if (PointsAtNode(entry))
        return static_cast<UserListNode*>(entry.other)->m_Entry;
    return static_cast<UserList*>(entry.other)->m_Entries[entry.indexInOther];
}

void UserList::AddUser(UserListNode& node)
{
    node.Clear();
    node.m_Entry.other = this;
    node.m_Entry.indexInOther = static_cast<int32_t>(m_Entries.size());
    m_Entries.push_back(UserListEntry{&node, -1});
}

void UserList::AddUser(UserList& other)
{
    const int32_t index = static_cast<int32_t>(m_Entries.size());
    m_Entries.push_back(UserListEntry{&other, 0});
    // Read after the append, so that a list linked to itself is right too.
    const int32_t indexInOther = static_cast<int32_t>(other.m_Entries.size());
    other.m_Entries.push_back(UserListEntry{this, index});
    m_Entries[index].indexInOther = indexInOther;
}

void UserList::RemoveIndex(int index)
{
    AssertMsg(index >= 0 && static_cast<size_t>(index) < m_Entries.size(), "user list index out of range");
    const int last = static_cast<int>(m_Entries.size()) - 1;
    if (index != last)
    {
        m_Entries[index] = m_Entries[last];
        GetEntryInOther(index).indexInOther = index;
    }
    m_Entries.resize_uninitialized(last);
}

void UserList::Clear()
{
    // Removing a reverse entry from another list may move that list's last
    // entry, and when that one points back here its reverse (an entry of
    // ours still ahead) is fixed in place, so the walk stays valid.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        UserListEntry& entry = m_Entries[i];
        if (PointsAtNode(entry))
        {
            UserListNode* node = static_cast<UserListNode*>(entry.other);
            node->m_Entry.other = nullptr;
            node->m_Entry.indexInOther = -1;
        }
        else
        {
            static_cast<UserList*>(entry.other)->RemoveIndex(entry.indexInOther);
        }
    }
    m_Entries.clear();
}

void UserList::Reserve(size_t count)
{
    m_Entries.reserve(count);
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    size_t i = m_Entries.size();
    while (i > 0)
    {
        Object* target = m_Entries[i - 1].other->GetTarget();
        if (target != nullptr)
            SendMessageDirect(*target, message, data);
        i = std::min(i - 1, m_Entries.size());
    }
}
