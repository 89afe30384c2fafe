#pragma once

#include <cstddef>
#include <iterator>

#include "Runtime/Logging/Assertions.h"

// Links of an intrusive, circular, doubly linked list. Both are null while
// the element is in no list; linking and unlinking never allocate.
class ListLink
{
public:
    ListLink() : m_Prev(nullptr), m_Next(nullptr) {}
    ~ListLink() { unlink(); }
    ListLink(const ListLink&) = delete;
    ListLink& operator=(const ListLink&) = delete;

    bool is_linked() const { return m_Prev != nullptr; }

    void unlink()
    {
        if (!is_linked())
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    ListLink* GetPrev() const { return m_Prev; }
    ListLink* GetNext() const { return m_Next; }

private:
    template<class T>
    friend class List;

    // Links this before position.
    void InsertBefore(ListLink& position)
    {
        m_Prev = position.m_Prev;
        m_Next = &position;
        position.m_Prev->m_Next = this;
        position.m_Prev = this;
    }

    ListLink* m_Prev;
    ListLink* m_Next;
};

// The element an object embeds to be listed, pointing back at the object.
template<class T>
class ListNode : public ListLink
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}
    T* GetData() const { return m_Data; }
    T* data() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }

private:
    T* m_Data;
};

template<class T>
class ListIterator
{
public:
    typedef std::bidirectional_iterator_tag iterator_category;
    typedef T value_type;
    typedef std::ptrdiff_t difference_type;
    typedef T* pointer;
    typedef T& reference;

    explicit ListIterator(ListLink* link = nullptr) : m_Link(link) {}
    T& operator*() const { return *static_cast<T*>(m_Link); }
    T* operator->() const { return static_cast<T*>(m_Link); }
    ListIterator& operator++()
    {
        m_Link = m_Link->GetNext();
        return *this;
    }
    ListIterator operator++(int)
    {
        ListIterator old = *this;
        ++*this;
        return old;
    }
    ListIterator& operator--()
    {
        m_Link = m_Link->GetPrev();
        return *this;
    }
    bool operator==(const ListIterator& other) const { return m_Link == other.m_Link; }
    bool operator!=(const ListIterator& other) const { return m_Link != other.m_Link; }
    ListLink* GetLink() const { return m_Link; }

private:
    ListLink* m_Link;
};

// The list owns nothing; it only threads its elements through the anchor.
// Destroying a list unlinks whatever is still in it, so no element is left
// pointing at a dead anchor.
template<class T>
class List
{
public:
    typedef ListIterator<T> iterator;

    List() { MakeEmpty(); }
    ~List()
    {
        clear();
        m_Anchor.m_Prev = nullptr;
        m_Anchor.m_Next = nullptr;
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    iterator begin() { return iterator(m_Anchor.m_Next); }
    iterator end() { return iterator(&m_Anchor); }
    bool empty() const { return m_Anchor.m_Next == &m_Anchor; }

    size_t size() const
    {
        size_t count = 0;
        for (const ListLink* link = m_Anchor.m_Next; link != &m_Anchor; link = link->m_Next)
            ++count;
        return count;
    }

    void push_back(T& element) { insert(end(), element); }
    void push_front(T& element) { insert(begin(), element); }

    // Moves element here from any list it is in; inserting an element at its
    // own position, or the anchor itself, changes nothing.
    void insert(iterator position, T& element)
    {
        ListLink& link = element;
        ListLink* target = position.GetLink();
        if (&link == target || &link == &m_Anchor)
            return;
        link.unlink();
        link.InsertBefore(*target);
    }

    // Unlinking the anchor would cut every element off the list.
    void erase(iterator position)
    {
        AssertMsg(position.GetLink() != &m_Anchor, "erase of a list's end");
        position.GetLink()->unlink();
    }

    void clear()
    {
        ListLink* link = m_Anchor.m_Next;
        while (link != &m_Anchor)
        {
            ListLink* next = link->m_Next;
            link->m_Prev = nullptr;
            link->m_Next = nullptr;
            link = next;
        }
        MakeEmpty();
    }

    void swap(List& other)
    {
        ListLink& a = m_Anchor;
        ListLink& b = other.m_Anchor;
        std::swap(a.m_Prev, b.m_Prev);
        std::swap(a.m_Next, b.m_Next);
        // A list that was empty pointed at its own anchor.
        if (a.m_Prev == &b)
            a.m_Prev = &a;
        if (a.m_Next == &b)
            a.m_Next = &a;
        if (b.m_Prev == &a)
            b.m_Prev = &b;
        if (b.m_Next == &a)
            b.m_Next = &b;
        a.m_Prev->m_Next = &a;
        a.m_Next->m_Prev = &a;
        b.m_Prev->m_Next = &b;
        b.m_Next->m_Prev = &b;
    }

    // Moves every element of other, in order, to the end of this list.
    void append(List& other)
    {
        if (other.empty())
            return;
        ListLink& a = m_Anchor;
        ListLink& b = other.m_Anchor;
        a.m_Prev->m_Next = b.m_Next;
        b.m_Next->m_Prev = a.m_Prev;
        a.m_Prev = b.m_Prev;
        b.m_Prev->m_Next = &a;
        other.MakeEmpty();
    }

private:
    void MakeEmpty()
    {
        m_Anchor.m_Prev = &m_Anchor;
        m_Anchor.m_Next = &m_Anchor;
    }

    ListLink m_Anchor;
};
