#include "External/TLSF/TLSF.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
// Layout of a block at address b:
//   b + 0   boundary tag: the physical predecessor, valid while it is free;
//           these bytes are the last word of the predecessor's payload
//   b + 8   size word: payload bytes | kFreeBit | kPrevFreeBit
//   b + 16  payload; while free, its first two words link the free list
// The physical successor starts at b + 8 + size, so its boundary tag is the
// last word of this payload.
//
// The size word is only ever read and written as a relaxed atomic word, so
// that tlsf_block_size of a used block may run without the caller's lock
// while another thread, holding it, flips the kPrevFreeBit of that word (a
// free or a use of the block before it). On x86-64 such a load or store is
// the plain move; the read-modify-writes below stay plain loads and stores,
// as the caller's lock orders every writer.
struct Block
{
    Block* prevPhys;
    size_t sizeWord; // through LoadWord and StoreWord only
    Block* nextFree;
    Block* prevFree;
};

inline size_t LoadWord(const Block* b)
{
    return __atomic_load_n(&b->sizeWord, __ATOMIC_RELAXED);
}

inline void StoreWord(Block* b, size_t word)
{
    __atomic_store_n(&b->sizeWord, word, __ATOMIC_RELAXED);
}

constexpr size_t kAlignLog2 = 3;
constexpr size_t kAlign = size_t(1) << kAlignLog2;
constexpr size_t kSlLog2 = 5;
constexpr size_t kSlCount = size_t(1) << kSlLog2;
// Below this size the classes are linear, kAlign bytes wide: a power-of-two
// split into 32 classes would make them narrower than the alignment unit.
constexpr size_t kLinearLimitLog2 = kSlLog2 + kAlignLog2;
constexpr size_t kLinearLimit = size_t(1) << kLinearLimitLog2;
// Block sizes stay below 2^32, which holds every request the engine can make.
constexpr size_t kSizeLimitLog2 = 32;
constexpr size_t kSizeLimit = size_t(1) << kSizeLimitLog2;
constexpr size_t kFlCount = kSizeLimitLog2 - kLinearLimitLog2 + 1;

constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
constexpr size_t kFlagMask = kAlign - 1;

constexpr size_t kHeaderOverhead = sizeof(size_t);
constexpr size_t kPayloadOffset = offsetof(Block, nextFree);
// A free block's payload holds its two links and its successor's tag.
constexpr size_t kMinBlockSize = sizeof(Block) - sizeof(Block*);
// Splitting needs room for a new header and a minimal payload.
constexpr size_t kSplitMinimum = kHeaderOverhead + kMinBlockSize;

static_assert(kFlCount <= 32, "the first-level bitmap is 32 bits");
static_assert(kSlCount == 32, "the second-level bitmaps are 32 bits");
static_assert(kPayloadOffset == 2 * kHeaderOverhead, "the payload follows the tag and the size word");

struct Control
{
    uint32_t flBitmap;
    uint32_t slBitmap[kFlCount];
    Block* heads[kFlCount][kSlCount];
    Block* first;
    Block* sentinel; // zero-sized used block that ends the physical chain
};

static_assert(sizeof(Control) % kAlign == 0, "blocks after the control structure stay aligned");

inline size_t SizeOf(const Block* b)
{
    return LoadWord(b) & ~kFlagMask;
}

inline bool IsFree(const Block* b)
{
    return (LoadWord(b) & kFreeBit) != 0;
}

inline bool IsPrevFree(const Block* b)
{
    return (LoadWord(b) & kPrevFreeBit) != 0;
}

inline void SetSize(Block* b, size_t size)
{
    StoreWord(b, size | (LoadWord(b) & kFlagMask));
}

inline void* Payload(Block* b)
{
    return reinterpret_cast<char*>(b) + kPayloadOffset;
}

inline Block* FromPayload(void* p)
{
    return reinterpret_cast<Block*>(static_cast<char*>(p) - kPayloadOffset);
}

inline Block* NextPhys(Block* b)
{
    return reinterpret_cast<Block*>(reinterpret_cast<char*>(b) + kHeaderOverhead + SizeOf(b));
}

inline void MarkFree(Block* b)
{
    StoreWord(b, LoadWord(b) | kFreeBit);
    Block* next = NextPhys(b);
    StoreWord(next, LoadWord(next) | kPrevFreeBit);
    next->prevPhys = b;
}

inline void MarkUsed(Block* b)
{
    StoreWord(b, LoadWord(b) & ~kFreeBit);
    Block* next = NextPhys(b);
    StoreWord(next, LoadWord(next) & ~kPrevFreeBit);
}

inline int HighestBit(size_t v)
{
    return 63 - __builtin_clzll(v);
}

inline int LowestBit(uint32_t v)
{
    return __builtin_ctz(v);
}

// The class that holds blocks of exactly this size.
inline void MapInsert(size_t size, size_t& fl, size_t& sl)
{
    if (size < kLinearLimit)
    {
        fl = 0;
        sl = size >> kAlignLog2;
    }
    else
    {
        const int f = HighestBit(size);
        fl = size_t(f) - kLinearLimitLog2 + 1;
        sl = (size >> (f - int(kSlLog2))) - kSlCount;
    }
}

// The smallest class whose every block holds size bytes: the size is rounded
// up to the next class boundary first. False when no class is large enough.
inline bool MapSearch(size_t size, size_t& fl, size_t& sl)
{
    if (size >= kLinearLimit)
        size += (size_t(1) << (HighestBit(size) - int(kSlLog2))) - 1;
    if (size >= kSizeLimit)
        return false;
    MapInsert(size, fl, sl);
    return true;
}

// The block size a request needs. bytes is at most tlsf_block_size_max.
inline size_t RoundRequest(size_t bytes)
{
    const size_t rounded = (bytes + kAlign - 1) & ~kFlagMask;
    return rounded < kMinBlockSize ? kMinBlockSize : rounded;
}

// Request adjustment; 0 when the request cannot be a block.
inline size_t AdjustRequest(size_t bytes)
{
    if (bytes > tlsf_block_size_max)
        return 0;
    const size_t adjusted = RoundRequest(bytes);
    return adjusted < kSizeLimit ? adjusted : 0;
}

inline Control* ToControl(tlsf_t tlsf)
{
    return static_cast<Control*>(tlsf);
}

void InsertFree(Control* ctl, Block* b)
{
    size_t fl, sl;
    MapInsert(SizeOf(b), fl, sl);
    Block* head = ctl->heads[fl][sl];
    b->nextFree = head;
    b->prevFree = nullptr;
    if (head != nullptr)
        head->prevFree = b;
    ctl->heads[fl][sl] = b;
    ctl->flBitmap |= uint32_t(1) << fl;
    ctl->slBitmap[fl] |= uint32_t(1) << sl;
}

void RemoveFree(Control* ctl, Block* b)
{
    size_t fl, sl;
    MapInsert(SizeOf(b), fl, sl);
    if (b->nextFree != nullptr)
        b->nextFree->prevFree = b->prevFree;
    if (b->prevFree != nullptr)
        b->prevFree->nextFree = b->nextFree;
    if (ctl->heads[fl][sl] == b)
    {
        ctl->heads[fl][sl] = b->nextFree;
        if (b->nextFree == nullptr)
        {
            ctl->slBitmap[fl] &= ~(uint32_t(1) << sl);
            if (ctl->slBitmap[fl] == 0)
                ctl->flBitmap &= ~(uint32_t(1) << fl);
        }
    }
}

// Takes a free block of at least size bytes off its list, or null.
Block* TakeFree(Control* ctl, size_t size)
{
    size_t fl, sl;
    if (!MapSearch(size, fl, sl))
        return nullptr;
    uint32_t slMap = ctl->slBitmap[fl] & (~uint32_t(0) << sl);
    if (slMap == 0)
    {
        const uint32_t flMap = ctl->flBitmap & (~uint32_t(0) << (fl + 1));
        if (flMap == 0)
            return nullptr;
        fl = size_t(LowestBit(flMap));
        slMap = ctl->slBitmap[fl];
    }
    Block* b = ctl->heads[fl][size_t(LowestBit(slMap))];
    RemoveFree(ctl, b);
    return b;
}

// Shortens b to size and returns the rest as a block with clear flags.
// The caller has checked that SizeOf(b) >= size + kSplitMinimum.
Block* SplitOff(Block* b, size_t size)
{
    const size_t rest = SizeOf(b) - size - kHeaderOverhead;
    SetSize(b, size);
    Block* r = NextPhys(b);
    StoreWord(r, rest);
    return r;
}

// Makes r (just split off a block that stays used) a free block, merged with
// a free successor so that no two free blocks are ever neighbours.
void ReleaseRemainder(Control* ctl, Block* r)
{
    Block* next = NextPhys(r);
    if (IsFree(next))
    {
        RemoveFree(ctl, next);
        SetSize(r, SizeOf(r) + kHeaderOverhead + SizeOf(next));
    }
    MarkFree(r);
    InsertFree(ctl, r);
}

// Turns b, off the free lists, into a used block of size bytes, releasing
// what is left when it is large enough to be a block.
void* UseBlock(Control* ctl, Block* b, size_t size)
{
    if (SizeOf(b) >= size + kSplitMinimum)
    {
        Block* r = SplitOff(b, size);
        MarkUsed(b);
        ReleaseRemainder(ctl, r);
    }
    else
    {
        MarkUsed(b);
    }
    return Payload(b);
}

// The alignment a call works with: 0 and powers of two below the unit mean
// the unit; anything that is not a power of two gives 0.
inline size_t NormalizeAlign(size_t align)
{
    if (align == 0 || (align & (align - 1)) != 0)
        return align == 0 ? kAlign : 0;
    return align < kAlign ? kAlign : align;
}
} // namespace

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    if (memory == nullptr)
        return nullptr;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(memory);
    if (bytes > UINTPTR_MAX - begin)
        return nullptr;
    const uintptr_t start = (begin + kAlign - 1) & ~uintptr_t(kFlagMask);
    const uintptr_t end = (begin + bytes) & ~uintptr_t(kFlagMask);
    // The control structure, the first block's tag and size word, a minimal
    // payload and the sentinel's size word.
    if (end < start || end - start < sizeof(Control) + kPayloadOffset + kMinBlockSize + kHeaderOverhead)
        return nullptr;
    const uintptr_t firstAddress = start + sizeof(Control);
    const size_t firstSize = end - firstAddress - kPayloadOffset - kHeaderOverhead;
    if (firstSize >= kSizeLimit)
        return nullptr;

    Control* ctl = new (reinterpret_cast<void*>(start)) Control();
    Block* first = reinterpret_cast<Block*>(firstAddress);
    StoreWord(first, firstSize);
    Block* sentinel = NextPhys(first);
    StoreWord(sentinel, 0);
    MarkFree(first);
    InsertFree(ctl, first);
    ctl->first = first;
    ctl->sentinel = sentinel;
    return ctl;
}

void tlsf_destroy(tlsf_t) {}

void* tlsf_malloc(tlsf_t tlsf, size_t bytes)
{
    return tlsf_memalign(tlsf, kAlign, bytes);
}

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes)
{
    Control* ctl = ToControl(tlsf);
    align = NormalizeAlign(align);
    if (align == 0 || align > tlsf_block_size_max)
        return nullptr;
    const size_t size = AdjustRequest(bytes);
    if (size == 0)
        return nullptr;

    if (align == kAlign)
    {
        Block* b = TakeFree(ctl, size);
        return b != nullptr ? UseBlock(ctl, b, size) : nullptr;
    }

    // A misaligned payload is moved up by a gap that becomes a free block of
    // its own, so the gap is at least kSplitMinimum; the worst case is
    // kSplitMinimum + align - kAlign.
    Block* b = TakeFree(ctl, size + align + kSplitMinimum - kAlign);
    if (b == nullptr)
        return nullptr;
    const uintptr_t payload = reinterpret_cast<uintptr_t>(Payload(b));
    if ((payload & (align - 1)) != 0)
    {
        const uintptr_t aligned = (payload + kSplitMinimum + align - 1) & ~uintptr_t(align - 1);
        // The gap block keeps b's address; its predecessor is used, since
        // free neighbours are always merged.
        Block* rest = SplitOff(b, aligned - payload - kHeaderOverhead);
        MarkFree(b);
        InsertFree(ctl, b);
        b = rest;
    }
    return UseBlock(ctl, b, size);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* ctl = ToControl(tlsf);
    Block* b = FromPayload(ptr);
    if (IsPrevFree(b))
    {
        Block* prev = b->prevPhys;
        RemoveFree(ctl, prev);
        SetSize(prev, SizeOf(prev) + kHeaderOverhead + SizeOf(b));
        b = prev;
    }
    Block* next = NextPhys(b);
    if (IsFree(next))
    {
        RemoveFree(ctl, next);
        SetSize(b, SizeOf(b) + kHeaderOverhead + SizeOf(next));
    }
    MarkFree(b);
    InsertFree(ctl, b);
}

void* tlsf_realloc_align(tlsf_t tlsf, void* ptr, size_t align, size_t bytes)
{
    if (ptr != nullptr && bytes == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_memalign(tlsf, align, bytes);
    if (bytes > tlsf_block_size_max)
        return nullptr;

    Control* ctl = ToControl(tlsf);
    Block* b = FromPayload(ptr);
    const size_t current = SizeOf(b);
    const size_t adjusted = RoundRequest(bytes);
    Block* next = NextPhys(b);
    const size_t unit = NormalizeAlign(align);
    const bool aligned = unit != 0 && (reinterpret_cast<uintptr_t>(ptr) & (unit - 1)) == 0;
    const bool fits = current >= adjusted || (IsFree(next) && current + kHeaderOverhead + SizeOf(next) >= adjusted);
    if (aligned && fits)
    {
        if (current < adjusted)
        {
            RemoveFree(ctl, next);
            SetSize(b, current + kHeaderOverhead + SizeOf(next));
            MarkUsed(b);
        }
        if (SizeOf(b) >= adjusted + kSplitMinimum)
        {
            Block* r = SplitOff(b, adjusted);
            ReleaseRemainder(ctl, r);
        }
        return ptr;
    }

    void* moved = tlsf_memalign(tlsf, align, bytes);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, ptr, current < bytes ? current : bytes);
    tlsf_free(tlsf, ptr);
    return moved;
}

size_t tlsf_block_size(void* ptr)
{
    return ptr != nullptr ? SizeOf(FromPayload(ptr)) : 0;
}

int tlsf_check_heap(tlsf_t tlsf)
{
    Control* ctl = ToControl(tlsf);
    int problems = 0;
    auto expect = [&problems](bool healthy)
    {
        if (!healthy)
            ++problems;
    };

    const uintptr_t low = reinterpret_cast<uintptr_t>(ctl->first);
    const uintptr_t high = reinterpret_cast<uintptr_t>(ctl->sentinel);
    size_t physicalFree = 0;
    bool prevFree = false;
    Block* prev = nullptr;
    Block* b = ctl->first;
    while (b != ctl->sentinel)
    {
        const size_t size = SizeOf(b);
        expect(size >= kMinBlockSize);
        expect(IsPrevFree(b) == prevFree);
        if (prevFree)
            expect(b->prevPhys == prev);
        const bool free = IsFree(b);
        expect(!(free && prevFree));
        if (free)
            ++physicalFree;
        const uintptr_t nextAddress = reinterpret_cast<uintptr_t>(b) + kHeaderOverhead + size;
        if (size < kMinBlockSize || nextAddress > high)
        {
            // The chain is broken; walking on would leave the heap.
            ++problems;
            return problems;
        }
        prevFree = free;
        prev = b;
        b = NextPhys(b);
    }
    expect(LoadWord(ctl->sentinel) == (prevFree ? kPrevFreeBit : 0));
    if (prevFree)
        expect(ctl->sentinel->prevPhys == prev);

    expect((ctl->flBitmap >> kFlCount) == 0);
    size_t listedFree = 0;
    for (size_t fl = 0; fl < kFlCount; ++fl)
    {
        expect(((ctl->flBitmap >> fl) & 1) == (ctl->slBitmap[fl] != 0 ? 1u : 0u));
        for (size_t sl = 0; sl < kSlCount; ++sl)
        {
            Block* head = ctl->heads[fl][sl];
            expect(((ctl->slBitmap[fl] >> sl) & 1) == (head != nullptr ? 1u : 0u));
            Block* before = nullptr;
            for (Block* f = head; f != nullptr; f = f->nextFree)
            {
                const uintptr_t address = reinterpret_cast<uintptr_t>(f);
                if (address < low || address >= high || listedFree > physicalFree)
                {
                    ++problems;
                    break;
                }
                ++listedFree;
                expect(IsFree(f));
                expect(f->prevFree == before);
                size_t blockFl, blockSl;
                MapInsert(SizeOf(f), blockFl, blockSl);
                expect(blockFl == fl && blockSl == sl);
                before = f;
            }
        }
    }
    expect(listedFree == physicalFree);
    return problems;
}

void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        return;
    Control* ctl = ToControl(tlsf);
    for (Block* b = ctl->first; b != ctl->sentinel; b = NextPhys(b))
        walker(Payload(b), SizeOf(b), IsFree(b) ? 0 : 1, user);
}
