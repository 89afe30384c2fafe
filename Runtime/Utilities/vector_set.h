#pragma once

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/sorted_vector.h"

// Ordered set on a sorted vector.
template<class T, class Compare = std::less<T>, class Allocator = std::allocator<T>>
class vector_set
{
public:
    typedef sorted_vector<T, Compare, Allocator> storage_type;
    typedef T value_type;
    typedef typename storage_type::iterator iterator;
    typedef typename storage_type::const_iterator const_iterator;
    typedef typename storage_type::size_type size_type;
    typedef typename storage_type::container container;

    vector_set() = default;
    explicit vector_set(const Compare& compare, const Allocator& allocator = Allocator()) : m_Data(compare, allocator)
    {
    }

    std::pair<iterator, bool> insert(const T& value) { return m_Data.insert_one(value); }
    template<class K>
    size_type erase(const K& key)
    {
        return m_Data.erase_one(key);
    }
    iterator erase(const_iterator position) { return m_Data.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return m_Data.erase(first, last); }
    template<class K>
    iterator find(const K& key)
    {
        return m_Data.find(key);
    }
    template<class K>
    const_iterator find(const K& key) const
    {
        return m_Data.find(key);
    }
    template<class K>
    size_type count(const K& key) const
    {
        return m_Data.count_one(key);
    }
    template<class K>
    iterator lower_bound(const K& key)
    {
        return m_Data.lower_bound(key);
    }

    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    size_type size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    void clear() { m_Data.clear(); }
    void reserve(size_type n) { m_Data.reserve(n); }
    size_type capacity() const { return m_Data.capacity(); }
    void swap(vector_set& other) { m_Data.swap(other.m_Data); }

    // Copies the range and sorts it; equivalent elements all stay.
    template<class InputIterator>
    void assign(InputIterator first, InputIterator last)
    {
        m_Data.get_vector().assign(first, last);
        m_Data.sort();
    }

    // Copies the range; of equivalent elements the first of the range stays.
    template<class InputIterator>
    void assign_clear_duplicates(InputIterator first, InputIterator last)
    {
        m_Data.get_vector().assign(first, last);
        m_Data.sort_clear_duplicates();
    }

    void sort_clear_duplicates() { m_Data.sort_clear_duplicates(); }

    container& get_vector() { return m_Data.get_vector(); }
    const container& get_vector() const { return m_Data.get_vector(); }

    // As vector_map: a plain array in stored order, put in order again with
    // a warning when read back out of order.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(m_Data.get_vector(), "Array");
        if (transfer.IsReading() && !m_Data.is_strictly_sorted())
        {
            WarningString("A serialized vector_set was read back out of order; it has been sorted.");
            m_Data.sort_clear_duplicates();
        }
    }

private:
    storage_type m_Data;
};
