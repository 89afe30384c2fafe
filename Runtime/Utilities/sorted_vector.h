#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// A standard vector kept in ascending order under Compare, searched by
// binary search. Equivalent elements are never stored twice, except between
// unsorted appends and the next sort.
template<class T, class Compare = std::less<T>, class Allocator = std::allocator<T>>
class sorted_vector
{
public:
    typedef std::vector<T, Allocator> container;
    typedef T value_type;
    typedef typename container::iterator iterator;
    typedef typename container::const_iterator const_iterator;
    typedef typename container::size_type size_type;

    sorted_vector() = default;
    explicit sorted_vector(const Compare& compare, const Allocator& allocator = Allocator())
        : m_Compare(compare), m_Storage(allocator)
    {
    }

    iterator begin() { return m_Storage.begin(); }
    iterator end() { return m_Storage.end(); }
    const_iterator begin() const { return m_Storage.begin(); }
    const_iterator end() const { return m_Storage.end(); }
    size_type size() const { return m_Storage.size(); }
    bool empty() const { return m_Storage.empty(); }
    void clear() { m_Storage.clear(); } // keeps the capacity
    void reserve(size_type n) { m_Storage.reserve(n); }
    size_type capacity() const { return m_Storage.capacity(); }
    void swap(sorted_vector& other)
    {
        std::swap(m_Compare, other.m_Compare);
        m_Storage.swap(other.m_Storage);
    }
    iterator erase(const_iterator position) { return m_Storage.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return m_Storage.erase(first, last); }

    container& get_vector() { return m_Storage; }
    const container& get_vector() const { return m_Storage; }
    const Compare& get_compare() const { return m_Compare; }

    // The first element that does not compare less than key.
    template<class K>
    iterator lower_bound(const K& key)
    {
        return m_Storage.begin() + lower_bound_index(key);
    }
    template<class K>
    const_iterator lower_bound(const K& key) const
    {
        return m_Storage.begin() + lower_bound_index(key);
    }

    template<class K>
    iterator find(const K& key)
    {
        iterator i = lower_bound(key);
        return i != end() && !m_Compare(key, *i) ? i : end();
    }
    template<class K>
    const_iterator find(const K& key) const
    {
        const_iterator i = lower_bound(key);
        return i != end() && !m_Compare(key, *i) ? i : end();
    }

    template<class K>
    unsigned long count_one(const K& key) const
    {
        return find(key) != end() ? 1 : 0;
    }

    // The stored equivalent element and false, or the new copy and true.
    std::pair<iterator, bool> insert_one(const T& value)
    {
        const size_type index = lower_bound_index(value);
        if (index != m_Storage.size() && !m_Compare(value, m_Storage[index]))
            return std::pair<iterator, bool>(m_Storage.begin() + index, false);
        insert_at(index, value);
        return std::pair<iterator, bool>(m_Storage.begin() + index, true);
    }

    // For pair elements: the address of the mapped value of key, inserting a
    // value-initialised one first when key is missing.
    template<class V, class K>
    void find_or_insert(V*& out, const K& key)
    {
        const size_type index = lower_bound_index(key);
        if (index == m_Storage.size() || m_Compare(key, m_Storage[index]))
            insert_at(index, T(key, V()));
        out = &m_Storage[index].second;
    }

    template<class K>
    unsigned long erase_one(const K& key)
    {
        iterator i = find(key);
        if (i == end())
            return 0;
        m_Storage.erase(i);
        return 1;
    }

    // Restores the order after unsorted appends: a stable sort, then of each
    // run of equivalent elements the first one appended stays.
    void sort_clear_duplicates()
    {
        if (m_Storage.empty())
            return;
        std::stable_sort(m_Storage.begin(), m_Storage.end(), m_Compare);
        iterator last = std::unique(m_Storage.begin(), m_Storage.end(),
                                    [this](const T& a, const T& b) { return !m_Compare(a, b); });
        m_Storage.erase(last, m_Storage.end());
    }

    void sort() { std::sort(m_Storage.begin(), m_Storage.end(), m_Compare); }

    // True when every element compares less than its successor.
    bool is_strictly_sorted() const
    {
        for (size_type i = 1; i < m_Storage.size(); ++i)
            if (!m_Compare(m_Storage[i - 1], m_Storage[i]))
                return false;
        return true;
    }

private:
    template<class K>
    size_type lower_bound_index(const K& key) const
    {
        size_type first = 0;
        size_type count = m_Storage.size();
        while (count > 0)
        {
            const size_type half = count >> 1;
            const size_type mid = first + half;
            if (m_Compare(m_Storage[mid], key))
            {
                first = mid + 1;
                count -= half + 1;
            }
            else
            {
                count = half;
            }
        }
        return first;
    }

    // The value is copied before the storage moves, so it may be one of the
    // stored elements.
    void insert_at(size_type index, const T& value)
    {
        if (index == m_Storage.size() && m_Storage.size() < m_Storage.capacity())
        {
            m_Storage.push_back(value);
            return;
        }
        T copy(value);
        m_Storage.insert(m_Storage.begin() + index, std::move(copy));
    }

    Compare m_Compare;
    container m_Storage;
};
