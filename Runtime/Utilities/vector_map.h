#pragma once

#include <utility>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/sorted_vector.h"

// Ordered map on a sorted vector of pairs. Fill in bulk with
// push_back_unsorted and one sort or sort_clear_duplicates; look nothing up
// in between.
template<class Key, class T, class Compare = std::less<Key>,
         class Allocator = std::allocator<std::pair<Key, T>>>
class vector_map
{
public:
    typedef Key key_type;
    typedef T mapped_type;
    typedef std::pair<Key, T> value_type;

    // Compares pairs by key, and a pair with a bare key either way.
    class value_compare
    {
    public:
        value_compare() = default;
        explicit value_compare(const Compare& compare) : m_Compare(compare) {}
        bool operator()(const value_type& a, const value_type& b) const { return m_Compare(a.first, b.first); }
        bool operator()(const value_type& a, const Key& b) const { return m_Compare(a.first, b); }
        bool operator()(const Key& a, const value_type& b) const { return m_Compare(a, b.first); }

    private:
        Compare m_Compare;
    };

    typedef sorted_vector<value_type, value_compare, Allocator> storage_type;
    typedef typename storage_type::iterator iterator;
    typedef typename storage_type::const_iterator const_iterator;
    typedef typename storage_type::size_type size_type;
    typedef typename storage_type::container container;

    vector_map() = default;
    explicit vector_map(const Compare& compare, const Allocator& allocator = Allocator())
        : m_Data(value_compare(compare), allocator)
    {
    }

    // key is copied into the new pair, never moved from.
    T& operator[](const Key& key)
    {
        T* value;
        m_Data.find_or_insert(value, key);
        return *value;
    }

    std::pair<iterator, bool> insert(const value_type& value) { return m_Data.insert_one(value); }
    size_type erase(const Key& key) { return m_Data.erase_one(key); }
    iterator erase(const_iterator position) { return m_Data.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return m_Data.erase(first, last); }
    iterator find(const Key& key) { return m_Data.find(key); }
    const_iterator find(const Key& key) const { return m_Data.find(key); }
    size_type count(const Key& key) const { return m_Data.count_one(key); }
    iterator lower_bound(const Key& key) { return m_Data.lower_bound(key); }
    const_iterator lower_bound(const Key& key) const { return m_Data.lower_bound(key); }

    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    size_type size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    void clear() { m_Data.clear(); }
    void reserve(size_type n) { m_Data.reserve(n); }
    size_type capacity() const { return m_Data.capacity(); }
    void swap(vector_map& other) { m_Data.swap(other.m_Data); }

    // Appends without regard to the order. The arguments are copied before
    // the storage grows, so they may be parts of a stored pair.
    void push_back_unsorted(const Key& key, const T& value)
    {
        value_type pair(key, value);
        m_Data.get_vector().push_back(std::move(pair));
    }

    // Equivalent keys all stay.
    void sort() { m_Data.sort(); }
    // Of equivalent keys the pair appended first stays.
    void sort_clear_duplicates() { m_Data.sort_clear_duplicates(); }

    container& get_vector() { return m_Data.get_vector(); }
    const container& get_vector() const { return m_Data.get_vector(); }

    // Serialized as the plain array of its pairs in stored order. Data read
    // back out of order (hand-edited or from an older writer) would break
    // every lookup, so it is put in order again with a warning; of
    // duplicate keys the first stays.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(m_Data.get_vector(), "Array");
        if (transfer.IsReading() && !m_Data.is_strictly_sorted())
        {
            WarningString("A serialized vector_map was read back out of order; it has been sorted.");
            m_Data.sort_clear_duplicates();
        }
    }

private:
    storage_type m_Data;
};
