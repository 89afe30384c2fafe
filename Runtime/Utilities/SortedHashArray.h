#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The hash of an element: a Hash128 is its own hash; other records begin
// with theirs.
template<typename T>
struct DefaultHashFunctor
{
    Hash128 operator()(const T& element) const
    {
        static_assert(sizeof(T) >= sizeof(Hash128), "the record begins with its Hash128");
        Hash128 hash;
        memcpy(static_cast<void*>(&hash), static_cast<const void*>(&element), sizeof(hash));
        return hash;
    }
};

template<>
struct DefaultHashFunctor<Hash128>
{
    const Hash128& operator()(const Hash128& element) const { return element; }
};

namespace SortedHashArrayDetail
{
extern ProfilerInformation gSortMarker;
} // namespace SortedHashArrayDetail

// A set keyed by Hash128: appends are cheap; the next read sorts by hash and
// drops duplicates. A cached fold of the sorted hashes makes comparing two
// arrays one 16-byte comparison. Even reads change the caches: serialise
// all calls.
template<typename T, typename HashFunctor = DefaultHashFunctor<T>>
class SortedHashArray
{
public:
    typedef T value_type;
    typedef const T* const_iterator;

    explicit SortedHashArray(const MemLabelId& label = kMemDynamicArray)
        : m_Elements(label), m_NeedsSort(false), m_HashIsStale(false)
    {
    }
    ~SortedHashArray() {}

    SortedHashArray(const SortedHashArray&) = delete;
    SortedHashArray& operator=(const SortedHashArray&) = delete;

    void push_back(const T& element)
    {
        // The element may be one of ours, which growth would move.
        if (m_Elements.size() == m_Elements.capacity())
        {
            const T copy(element);
            m_Elements.push_back(copy);
        }
        else
            m_Elements.push_back(element);
        Changed();
    }

    template<typename Container>
    void assign(const Container& source)
    {
        m_Elements.erase(m_Elements.begin(), m_Elements.end());
        m_Elements.reserve(source.size());
        for (const T& element : source)
            m_Elements.push_back(element);
        Changed();
    }

    void sort() const
    {
        if (!m_NeedsSort)
            return;
        if (m_Elements.size() >= 2)
        {
            PROFILER_AUTO(SortedHashArrayDetail::gSortMarker);
            T* first = m_Elements.begin();
            T* last = m_Elements.end();
            const HashFunctor& hashOf = m_HashFunctor;
            std::sort(first, last, [&hashOf](const T& a, const T& b) { return hashOf(a) < hashOf(b); });
            // Keep one element of each run of equal hashes.
            T* kept = first;
            for (T* it = first + 1; it != last; ++it)
            {
                if (hashOf(*kept) < hashOf(*it))
                {
                    ++kept;
                    if (kept != it)
                        *kept = *it;
                }
            }
            m_Elements.erase(kept + 1, last);
        }
        m_NeedsSort = false;
    }

    const T* find(const Hash128& hash) const
    {
        const T* it = LowerBound(hash);
        if (it != m_Elements.end() && !(hash < m_HashFunctor(*it)))
            return it;
        return m_Elements.end();
    }

    bool exists(const Hash128& hash) const { return find(hash) != m_Elements.end(); }

    void remove(const Hash128& hash)
    {
        T* it = const_cast<T*>(LowerBound(hash));
        if (it == m_Elements.end() || hash < m_HashFunctor(*it))
            return;
        if (m_Elements.size() > 1)
            *it = *(m_Elements.end() - 1);
        m_Elements.erase(m_Elements.end() - 1);
        Changed();
    }

    void remove(const Hash128* hashes, unsigned count)
    {
        if (count == 0)
            return;
        // The indices found: on the stack for small batches, temporary
        // memory for large ones.
        const unsigned kStackIndices = 499;
        uint32_t stackIndices[kStackIndices];
        uint32_t* indices = stackIndices;
        if (static_cast<size_t>(count) * 4 + 3 > 1999)
            indices = static_cast<uint32_t*>(
                KAVEX_MALLOC_ALIGNED(kMemTempAlloc, static_cast<size_t>(count) * sizeof(uint32_t), 4));

        unsigned found = 0;
        for (unsigned i = 0; i < count; ++i)
        {
            const T* it = find(hashes[i]);
            if (it != m_Elements.end())
                indices[found++] = static_cast<uint32_t>(it - m_Elements.begin());
        }
        if (found != 0)
        {
            std::sort(indices, indices + found);
            // A batch that names a hash twice finds the same index twice;
            // it is removed once.
            found = static_cast<unsigned>(std::unique(indices, indices + found) - indices);
            // From the largest index down, so that the element moved into a
            // gap is never one still to be removed.
            size_t size = m_Elements.size();
            for (unsigned i = found; i-- > 0;)
            {
                T* data = m_Elements.begin();
                if (indices[i] != size - 1)
                    data[indices[i]] = data[size - 1];
                m_Elements.erase(data + --size);
            }
            Changed();
        }
        if (indices != stackIndices)
            KAVEX_FREE(kMemTempAlloc, indices);
    }

    void clear()
    {
        m_Elements.clear();
        Changed();
    }

    const T* begin() const
    {
        sort();
        return m_Elements.begin();
    }
    const T* end() const
    {
        sort();
        return m_Elements.end();
    }

    // Counts appended duplicates until the next sorting access.
    size_t size() const { return m_Elements.size(); }

    const Hash128& GetHash() const
    {
        if (m_HashIsStale)
        {
            Hash128 hash;
            for (const T* it = begin(); it != end(); ++it)
            {
                const Hash128 elementHash = m_HashFunctor(*it);
                hash = ComputeHash128(&elementHash, sizeof(elementHash), hash);
            }
            m_ContentHash = hash;
            m_HashIsStale = false;
        }
        return m_ContentHash;
    }

    template<typename U, typename F>
    bool operator==(const SortedHashArray<U, F>& other) const
    {
        return GetHash() == other.GetHash();
    }

private:
    void Changed()
    {
        m_NeedsSort = true;
        m_HashIsStale = true;
    }

    const T* LowerBound(const Hash128& hash) const
    {
        sort();
        const HashFunctor& hashOf = m_HashFunctor;
        return std::lower_bound(m_Elements.begin(), m_Elements.end(), hash,
                                [&hashOf](const T& element, const Hash128& key) { return hashOf(element) < key; });
    }

    HashFunctor m_HashFunctor;
    mutable dynamic_array<T> m_Elements;
    mutable bool m_NeedsSort;
    mutable Hash128 m_ContentHash;
    mutable bool m_HashIsStale;
};
