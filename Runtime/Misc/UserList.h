#pragma once

#include <cstdint>

#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;
class MessageIdentifier;
struct MessageData;
class UserList;
class UserListNode;

// Two-way links between an object and the objects that use it, so that the
// used object can message its users and either side can drop all its links
// in one call. Each end of a link knows where the other end keeps the
// reverse entry, so linking and unlinking cost a constant number of writes
// and never search. A UserList holds any number of links; a UserListNode
// holds one or none, always to a list.
//
// Invariants, for every entry e at position i of list L:
// - e points at a node N: N's entry is (L, i) and e.indexInOther is -1;
// - e points at a list M: position e.indexInOther of M holds (L, i).
// Removing an entry moves the list's last entry into its place (entries
// keep no order) and fixes that entry's reverse. Owners clear their lists
// and nodes before they are destroyed: a side destroyed without clearing
// leaves dangling entries on the others. Main thread only; no lock.

// The start of both sides: the object that owns the side, to which
// messages sent to this side go.
struct UserListSide
{
    explicit UserListSide(Object* target) : m_Target(target) {}
    Object* GetTarget() const { return m_Target; }

    Object* m_Target;
};

// One end of a link.
struct UserListEntry
{
    // The other side: a UserList when indexInOther >= 0, a UserListNode
    // when indexInOther is -1 (entries of lists); for a node's own entry
    // always a UserList (or null when the node is not linked).
    UserListSide* other;
    // In an entry pointing at a list: the position of the reverse entry
    // there. In an entry pointing at a node: -1. In a node's own entry: the
    // position of the node's entry in its list, -1 when not linked.
    int32_t indexInOther;
};

class UserListNode : public UserListSide
{
public:
    explicit UserListNode(Object* target) : UserListSide(target), m_Entry{nullptr, -1} {}
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    bool IsConnected() const { return m_Entry.other != nullptr; }
    // The list the node is linked to, or null.
    UserList* GetList() const;
    // Unlinks the node from its list; nothing when not linked.
    void Clear();

    const UserListEntry& GetEntry() const { return m_Entry; }

private:
    friend class UserList;
    UserListEntry m_Entry;
};

class UserList : public UserListSide
{
public:
    explicit UserList(Object* target, MemLabelId label = kMemDynamicArray) : UserListSide(target), m_Entries(label) {}
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Links the node to this list; a node linked to a list (this one or
    // another) is unlinked from it first.
    void AddUser(UserListNode& node);
    // Links two lists: one new entry on each side, even when they are
    // linked already.
    void AddUser(UserList& other);
    // Removes the entry at index from this list only; the other side keeps
    // its entry. The last entry moves into the freed position.
    void RemoveIndex(int index);
    // Removes every link of this list from both sides and frees the entries.
    void Clear();
    // Room for at least count entries; never shrinks.
    void Reserve(size_t count);

    // Sends the message to the owner of every linked side, from the last
    // entry to the first (SendMessageDirect: owners that do not handle it
    // are skipped). Receivers may add or remove links meanwhile: the walk
    // never reads past the current end, entries moved into positions
    // already passed are not visited, and entries moved into positions
    // still ahead may be visited again or not at all.
    void SendMessage(const MessageIdentifier& message);
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    // The reverse entry of the entry at index: the node's own entry when
    // the other side is a node, else the entry at indexInOther of the other
    // list.
    UserListEntry& GetEntryInOther(int index);

    size_t size() const { return m_Entries.size(); }
    size_t capacity() const { return m_Entries.capacity(); }
    const UserListEntry& operator[](size_t index) const { return m_Entries[index]; }

private:
    dynamic_array<UserListEntry> m_Entries;
};
