#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Logging/Assertions.h"

namespace core
{
// Robert Jenkins' 32-bit integer mix: six dependent shift-add steps. Kept
// for the tables whose layout is documented as built on it.
struct jenkins_int_hash
{
    uint32_t operator()(int key) const
    {
        uint32_t a = static_cast<uint32_t>(key);
        a = (a + 0x7ED55D16u) + (a << 12);
        a = (a ^ 0xC761C23Cu) ^ (a >> 19);
        a = (a + 0x165667B1u) + (a << 5);
        a = (a + 0xD3A2646Cu) ^ (a << 9);
        a = (a + 0xFD7046C5u) + (a << 3);
        a = (a ^ 0xB55A4F09u) ^ (a >> 16);
        return a;
    }
};

namespace hash_map_detail
{
inline uint32_t Rotl32(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}
inline uint32_t Read32(const unsigned char* p)
{
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

// XXH32 of the bytes, inline so that hashing a short key costs no call
// through a shared library. x86 reads are little-endian, as XXH32 wants.
inline uint32_t Xxh32(const void* data, size_t length, uint32_t seed)
{
    const uint32_t kPrime1 = 0x9E3779B1u, kPrime2 = 0x85EBCA77u, kPrime3 = 0xC2B2AE3Du, kPrime4 = 0x27D4EB2Fu,
                   kPrime5 = 0x165667B1u;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    const unsigned char* const end = p + length;
    uint32_t h;
    if (length >= 16)
    {
        uint32_t v1 = seed + kPrime1 + kPrime2, v2 = seed + kPrime2, v3 = seed, v4 = seed - kPrime1;
        const unsigned char* const limit = end - 16;
        do
        {
            v1 = Rotl32(v1 + Read32(p) * kPrime2, 13) * kPrime1;
            v2 = Rotl32(v2 + Read32(p + 4) * kPrime2, 13) * kPrime1;
            v3 = Rotl32(v3 + Read32(p + 8) * kPrime2, 13) * kPrime1;
            v4 = Rotl32(v4 + Read32(p + 12) * kPrime2, 13) * kPrime1;
            p += 16;
        } while (p <= limit);
        h = Rotl32(v1, 1) + Rotl32(v2, 7) + Rotl32(v3, 12) + Rotl32(v4, 18);
    }
    else
        h = seed + kPrime5;
    h += static_cast<uint32_t>(length);
    for (; end - p >= 4; p += 4)
        h = Rotl32(h + Read32(p) * kPrime3, 17) * kPrime4;
    for (; p != end; ++p)
        h = Rotl32(h + *p * kPrime5, 11) * kPrime1;
    h ^= h >> 15;
    h *= kPrime2;
    h ^= h >> 13;
    h *= kPrime3;
    h ^= h >> 16;
    return h;
}

const uint32_t kStringHashSeed = 0x8F37154Bu;

inline uint64_t Read64(const unsigned char* p)
{
    uint64_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}
__extension__ typedef unsigned __int128 Uint128;

// The 128-bit product of two words, its halves folded together.
inline uint64_t MultiplyFold(uint64_t a, uint64_t b)
{
    const Uint128 product = static_cast<Uint128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// A hash of the bytes built on wide multiplies: up to 16 bytes are two
// (overlapping) word reads and two multiplies, longer runs add one multiply
// per 16 bytes. Names and keys are short, where XXH32's byte and word tails
// were most of the cost.
inline uint32_t BytesHash(const void* data, size_t length)
{
    const uint64_t kSecret0 = 0xA0761D6478BD642Full, kSecret1 = 0xE7037ED1A0B428DBull, kSecret2 = 0x8EBC6AF09C88C6E3ull;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t seed = kSecret0 ^ length;
    uint64_t a, b;
    if (length <= 16)
    {
        if (length >= 8)
        {
            a = Read64(p);
            b = Read64(p + length - 8);
        }
        else if (length >= 4)
        {
            a = Read32(p);
            b = Read32(p + length - 4);
        }
        else if (length > 0)
        {
            a = (uint64_t(p[0]) << 16) | (uint64_t(p[length / 2]) << 8) | p[length - 1];
            b = 0;
        }
        else
            a = b = 0;
    }
    else
    {
        size_t left = length;
        const unsigned char* q = p;
        for (; left > 16; left -= 16, q += 16)
            seed = MultiplyFold(Read64(q) ^ kSecret1, Read64(q + 8) ^ seed);
        a = Read64(p + length - 16);
        b = Read64(p + length - 8);
    }
    const uint64_t h = MultiplyFold(kSecret1 ^ length, MultiplyFold(a ^ kSecret1, b ^ seed ^ kSecret2));
    return static_cast<uint32_t>(h) ^ static_cast<uint32_t>(h >> 32);
}
} // namespace hash_map_detail

// Hash functors of the engine's containers: 32-bit hashes of a const key.
template<typename Key>
struct hash;

template<>
struct hash<int>
{
    // One multiply by a 64-bit odd constant, the two halves of the product
    // folded together: the high half carries every key bit, so the low bits
    // that choose the home bucket depend on all of them. A single multiply
    // where the shift-add mix was a chain of six steps.
    uint32_t operator()(int key) const
    {
        const uint64_t product = uint64_t(static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<uint32_t>(product) ^ static_cast<uint32_t>(product >> 32);
    }
};

template<>
struct hash<unsigned long long>
{
    uint32_t operator()(unsigned long long key) const
    {
        const jenkins_int_hash half;
        return half(static_cast<int>(static_cast<uint32_t>(key))) ^
               half(static_cast<int>(static_cast<uint32_t>(key >> 32)));
    }
};

// The hash of the characters (no terminator), inline. A template only so
// that the string's definition is needed where a hash is taken, not here.
template<>
struct hash<core::string>
{
    template<typename String, typename = typename std::enable_if<std::is_same<String, core::string>::value>::type>
    uint32_t operator()(const String& key) const
    {
        return hash_map_detail::BytesHash(key.c_str(), key.size());
    }
};

// XXH32 of the characters with the engine's seed, for the tables whose
// layout is documented as built on it.
struct xxh32_string_hash
{
    template<typename String, typename = typename std::enable_if<std::is_same<String, core::string>::value>::type>
    uint32_t operator()(const String& key) const
    {
        return hash_map_detail::Xxh32(key.c_str(), key.size(), hash_map_detail::kStringHashSeed);
    }
};

namespace hash_map_detail
{
enum : uint32_t
{
    kEmptyHash = 0xFFFFFFFFu,     // never held anything: ends every probe walk
    kDeletedHash = 0xFFFFFFFEu,   // erased: walks pass over it
    kStoredHashMask = 0xFFFFFFFCu // a live slot's hash has its two low bits clear
};

inline bool IsLive(uint32_t storedHash)
{
    return storedHash < kDeletedHash;
}

// The one bucket of every map without an allocation, shared by all maps of
// all key types. Only its hash word is ever read. Aligned so that it can be
// viewed as the first node of any node type.
alignas(64) extern const uint32_t kEmptyNode;

// A growth or reserve that would need more buckets than a 32-bit hash can
// address, or an array the memory manager cannot give, ends the program
// with the label and the size instead of writing through null.
[[noreturn]] void BucketAllocationFailed(size_t buckets, size_t nodeSize, const MemLabelId& label);
void* AllocateBuckets(size_t buckets, size_t nodeSize, size_t align, const MemLabelId& label);
} // namespace hash_map_detail

// Open addressing over one flat array of nodes, each a stored hash in front
// of the element. The bucket count is a power of two, collisions walk
// triangular offsets from the home bucket (which visits every bucket), an
// erased element leaves a deleted marker, and the table doubles when a
// budget of two thirds of its buckets has been taken by live or deleted
// slots, so a third of the slots stay empty and every walk ends.
//
// Nodes are relocated by copying their bytes: keys and values must survive
// being moved that way (core::string does).
template<typename Key, typename Value, typename Hash = core::hash<Key>, typename Equal = std::equal_to<Key>>
class hash_map
{
public:
    typedef Key key_type;
    typedef Value mapped_type;
    typedef std::pair<const Key, Value> value_type;
    typedef size_t size_type;

    struct node
    {
        uint32_t hash;
        alignas(value_type) unsigned char storage[sizeof(value_type)];

        value_type& value() { return *std::launder(reinterpret_cast<value_type*>(storage)); }
        const value_type& value() const { return *std::launder(reinterpret_cast<const value_type*>(storage)); }
    };

    // Walks the live slots in array order.
    template<typename T>
    class node_iterator
    {
        typedef typename std::conditional<std::is_const<T>::value, const node, node>::type node_type;

    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef T value_type;
        typedef ptrdiff_t difference_type;
        typedef T* pointer;
        typedef T& reference;

        node_iterator() : m_Node(nullptr), m_End(nullptr) {}
        node_iterator(node_type* n, node_type* end) : m_Node(n), m_End(end) {}
        // A mutable iterator converts to a const one.
        template<typename U,
                 typename = typename std::enable_if<std::is_const<T>::value && !std::is_const<U>::value>::type>
        node_iterator(const node_iterator<U>& other) : m_Node(other.m_Node), m_End(other.m_End)
        {
        }

        T& operator*() const { return m_Node->value(); }
        T* operator->() const { return &m_Node->value(); }
        node_iterator& operator++()
        {
            do
                ++m_Node;
            while (m_Node != m_End && !hash_map_detail::IsLive(m_Node->hash));
            return *this;
        }
        node_iterator operator++(int)
        {
            node_iterator before = *this;
            ++*this;
            return before;
        }
        template<typename U>
        bool operator==(const node_iterator<U>& other) const
        {
            return m_Node == other.m_Node;
        }
        template<typename U>
        bool operator!=(const node_iterator<U>& other) const
        {
            return m_Node != other.m_Node;
        }

        node_type* get_node() const { return m_Node; }

    private:
        template<typename U>
        friend class node_iterator;
        friend class hash_map;

        node_type* m_Node;
        node_type* m_End;
    };

    typedef node_iterator<value_type> iterator;
    typedef node_iterator<const value_type> const_iterator;

    // The mask is kept multiplied by the granule, so that hash AND mask is
    // already a byte-scaled index. Four is the largest granule every node
    // allows (a node holds a 32-bit word, so its size is a multiple of 4),
    // and it leaves the two bits the stored hash drops out of the choice of
    // the home bucket.
    enum
    {
        kGranule = 4
    };
    static_assert(sizeof(node) % kGranule == 0, "the granule divides the node size");

    explicit hash_map(const MemLabelId& label = kMemHashMap)
        : m_Buckets(EmptyNode()), m_BucketMask(0), m_Size(0), m_FreeSlotsBeforeGrow(0),
          m_Label(SetCurrentMemoryOwner(label))
    {
    }
    hash_map(const hash_map& other)
        : m_Buckets(EmptyNode()), m_BucketMask(0), m_Size(0), m_FreeSlotsBeforeGrow(0),
          m_Label(SetCurrentMemoryOwner(kMemHashMap))
    {
        *this = other;
    }
    ~hash_map() { Release(); }

    hash_map& operator=(const hash_map& other)
    {
        if (this == &other)
            return *this;
        Release();
        if (other.m_Size == 0)
            return *this;
        const size_t buckets = BucketCountFor(other.m_Size);
        node* array = AllocateArray(buckets);
        const uint32_t mask = static_cast<uint32_t>((buckets - 1) * kGranule);
        for (const node *n = other.m_Buckets, *end = other.EndNode(); n != end; ++n)
        {
            if (!hash_map_detail::IsLive(n->hash))
                continue;
            node* slot = FirstEmpty(array, mask, n->hash);
            slot->hash = n->hash;
            new (slot->storage) value_type(n->value());
        }
        m_Buckets = array;
        m_BucketMask = mask;
        m_Size = other.m_Size;
        m_FreeSlotsBeforeGrow = Budget(buckets) - m_Size;
        return *this;
    }

    // The arrays change hands; each map keeps its label, and each array is
    // moved to the allocation root of the map that will hold it.
    void swap(hash_map& other)
    {
        if (m_Buckets != EmptyNode())
            transfer_ownership(m_Buckets, m_Label, other.m_Label.rootReference);
        if (other.m_Buckets != other.EmptyNode())
            transfer_ownership(other.m_Buckets, other.m_Label, m_Label.rootReference);
        std::swap(m_Buckets, other.m_Buckets);
        std::swap(m_BucketMask, other.m_BucketMask);
        std::swap(m_Size, other.m_Size);
        std::swap(m_FreeSlotsBeforeGrow, other.m_FreeSlotsBeforeGrow);
    }

    size_type size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_type bucket_count() const { return m_BucketMask / kGranule + 1; }
    const MemLabelId& get_memory_label() const { return m_Label; }

    iterator begin() { return iterator(FirstLive(), EndNode()); }
    iterator end() { return iterator(EndNode(), EndNode()); }
    const_iterator begin() const { return const_iterator(FirstLive(), EndNode()); }
    const_iterator end() const { return const_iterator(EndNode(), EndNode()); }

    // The node holding an equal key, or the end position. The stored hash is
    // compared first, so Equal runs only on equal stored hashes.
    node* lookup(const Key& key) const
    {
        const uint32_t h = Hash()(key);
        const uint32_t stored = h & hash_map_detail::kStoredHashMask;
        const uint32_t indexMask = m_BucketMask / kGranule;
        uint32_t index = (h & m_BucketMask) / kGranule;
        for (uint32_t step = 1;; ++step)
        {
            node* n = m_Buckets + index;
            if (n->hash == stored && Equal()(n->value().first, key))
                return n;
            if (n->hash == hash_map_detail::kEmptyHash)
                return EndNode();
            index = (index + step) & indexMask;
        }
    }

    iterator find(const Key& key) { return iterator(lookup(key), EndNode()); }
    const_iterator find(const Key& key) const { return const_iterator(lookup(key), EndNode()); }
    size_type count(const Key& key) const { return lookup(key) != EndNode() ? 1 : 0; }

    // Adds the element unless its key is present; the flag tells which. The
    // budget is looked at before the key, so inserting a present key into a
    // full table still doubles it.
    std::pair<iterator, bool> insert(const value_type& element)
    {
        if (m_FreeSlotsBeforeGrow == 0)
            grow();
        const uint32_t h = Hash()(element.first);
        const uint32_t stored = h & hash_map_detail::kStoredHashMask;
        const uint32_t indexMask = m_BucketMask / kGranule;
        uint32_t index = (h & m_BucketMask) / kGranule;
        node* reusable = nullptr;
        node* n;
        for (uint32_t step = 1;; ++step)
        {
            n = m_Buckets + index;
            if (n->hash == stored && Equal()(n->value().first, element.first))
                return std::pair<iterator, bool>(iterator(n, EndNode()), false);
            if (n->hash == hash_map_detail::kEmptyHash)
                break;
            if (n->hash == hash_map_detail::kDeletedHash && reusable == nullptr)
                reusable = n;
            index = (index + step) & indexMask;
        }
        if (reusable != nullptr)
            n = reusable;
        else
            --m_FreeSlotsBeforeGrow;
        n->hash = stored;
        new (n->storage) value_type(element);
        ++m_Size;
        return std::pair<iterator, bool>(iterator(n, EndNode()), true);
    }

    // The value of the key; a missing key is added with a value-initialised
    // value in the slot insert would take.
    Value& operator[](const Key& key)
    {
        node* n = lookup(key);
        if (n != EndNode())
            return n->value().second;
        if (m_FreeSlotsBeforeGrow == 0)
            grow();
        const uint32_t h = Hash()(key);
        const uint32_t stored = h & hash_map_detail::kStoredHashMask;
        const uint32_t indexMask = m_BucketMask / kGranule;
        uint32_t index = (h & m_BucketMask) / kGranule;
        for (uint32_t step = 1;; ++step)
        {
            n = m_Buckets + index;
            if (!hash_map_detail::IsLive(n->hash))
                break;
            index = (index + step) & indexMask;
        }
        if (n->hash == hash_map_detail::kEmptyHash)
            --m_FreeSlotsBeforeGrow;
        ++m_Size;
        n->hash = stored;
        value_type* element =
            new (n->storage) value_type(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple());
        return element->second;
    }

    // Erasing moves nothing and gives no budget back: the slot becomes a
    // deleted marker until the next growth, assignment or clear.
    size_type erase(const Key& key)
    {
        node* n = lookup(key);
        if (n == EndNode())
            return 0;
        EraseNode(n);
        return 1;
    }
    // it must point at a live element.
    void erase(iterator it) { EraseNode(it.m_Node); }
    void erase(iterator first, iterator last)
    {
        while (first != last)
        {
            node* n = first.m_Node;
            ++first;
            EraseNode(n);
        }
    }

    void clear() { Release(); }

    // Grows, when smaller, to the bucket count sized for n elements.
    void reserve(size_t n)
    {
        if (n == 0)
            return;
        const size_t buckets = BucketCountFor(n);
        const size_t mask = (buckets - 1) * kGranule;
        if (mask > m_BucketMask)
            grow(static_cast<uint32_t>(mask));
    }

    void grow()
    {
        if (m_BucketMask == 0)
        {
            grow(63 * kGranule);
            return;
        }
        if (m_BucketMask > kMaxMask / 2)
            hash_map_detail::BucketAllocationFailed(size_t(bucket_count()) * 2, sizeof(node), m_Label);
        grow(m_BucketMask * 2 + kGranule);
    }

    // Moves every live node bytewise into a new array of newMask / G + 1
    // buckets; deleted markers are dropped.
    void grow(uint32_t newMask)
    {
        const size_t buckets = size_t(newMask) / kGranule + 1;
        node* array = AllocateArray(buckets);
        node* const end = EndNode();
        // The old array is read in order, the new one written at scattered
        // homes: each node's home is fetched a few nodes ahead, so that the
        // cache misses of a large table overlap instead of queueing up. The
        // nodes still land in array order, in the slots they always took.
        const ptrdiff_t ahead = bucket_count() > kPrefetchFromBuckets ? kPrefetchDistance : 0;
        for (node* n = m_Buckets; n != end; ++n)
        {
            if (ahead != 0 && end - n > ahead && hash_map_detail::IsLive(n[ahead].hash))
                __builtin_prefetch(array + (n[ahead].hash & newMask) / kGranule, 1);
            if (!hash_map_detail::IsLive(n->hash))
                continue;
            node* slot = FirstEmpty(array, newMask, n->hash);
            memcpy(static_cast<void*>(slot), static_cast<const void*>(n), sizeof(node));
        }
        if (m_Buckets != EmptyNode())
            free_alloc_internal(m_Buckets, m_Label);
        m_Buckets = array;
        m_BucketMask = newMask;
        m_FreeSlotsBeforeGrow = Budget(buckets) - m_Size;
    }

private:
    // Growth fetches new homes this many old nodes ahead, from tables of
    // more than kPrefetchFromBuckets buckets (smaller ones sit in cache).
    enum
    {
        kPrefetchDistance = 16,
        kPrefetchFromBuckets = 16384
    };

    // The largest mask a 32-bit hash can address.
    static constexpr uint32_t kMaxMask = hash_map_detail::kStoredHashMask;

    static node* EmptyNode() { return const_cast<node*>(reinterpret_cast<const node*>(&hash_map_detail::kEmptyNode)); }
    node* EndNode() const { return m_Buckets + bucket_count(); }
    node* FirstLive() const
    {
        node* n = m_Buckets;
        node* end = EndNode();
        while (n != end && !hash_map_detail::IsLive(n->hash))
            ++n;
        return n;
    }

    // The most slots that may be non-empty: two thirds of the buckets.
    static size_t Budget(size_t buckets) { return buckets * 2 / 3; }

    // The smallest power of two at least one and a half times n.
    size_t BucketCountFor(size_t n) const
    {
        if (n > (size_t(kMaxMask) / kGranule + 1) / 3 * 2)
            hash_map_detail::BucketAllocationFailed(n, sizeof(node), m_Label);
        const size_t wanted = (3 * n + 1) / 2;
        size_t buckets = 1;
        while (buckets < wanted)
            buckets *= 2;
        return buckets;
    }

    node* AllocateArray(size_t buckets) const
    {
        const size_t align = alignof(node) > 4 ? alignof(node) : 4;
        node* array = static_cast<node*>(hash_map_detail::AllocateBuckets(buckets, sizeof(node), align, m_Label));
        // All bytes 0xFF: every stored hash reads kEmptyHash. One fill is
        // cheaper than a strided write per node on large arrays.
        memset(static_cast<void*>(array), 0xFF, buckets * sizeof(node));
        return array;
    }

    static node* FirstEmpty(node* array, uint32_t mask, uint32_t storedHash)
    {
        const uint32_t indexMask = mask / kGranule;
        uint32_t index = (storedHash & mask) / kGranule;
        for (uint32_t step = 1; array[index].hash != hash_map_detail::kEmptyHash; ++step)
            index = (index + step) & indexMask;
        return array + index;
    }

    void EraseNode(node* n)
    {
        // An end, empty or already erased slot would be destroyed again
        // and counted off the size once more.
        AssertMsg(n >= m_Buckets && n < EndNode() && hash_map_detail::IsLive(n->hash),
                  "a hash map erase of a slot that holds no element");
        n->value().~value_type();
        n->hash = hash_map_detail::kDeletedHash;
        --m_Size;
    }

    // Destroys every element and returns to the state without an allocation.
    void Release()
    {
        if (m_Buckets == EmptyNode())
            return;
        for (node *n = m_Buckets, *end = EndNode(); n != end; ++n)
            if (hash_map_detail::IsLive(n->hash))
                n->value().~value_type();
        free_alloc_internal(m_Buckets, m_Label);
        m_Buckets = EmptyNode();
        m_BucketMask = 0;
        m_Size = 0;
        m_FreeSlotsBeforeGrow = 0;
    }

    node* m_Buckets;
    uint32_t m_BucketMask; // (bucket count - 1) * kGranule; 0 without an allocation
    size_t m_Size;
    size_t m_FreeSlotsBeforeGrow; // empty slots that may still be taken before growing
    MemLabelId m_Label;
};
} // namespace core
