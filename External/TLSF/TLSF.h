#pragma once

// Two-level segregated-fit heap: a constant-time general-purpose allocator
// that manages one caller-provided region of memory.
//
// Free blocks are kept in size classes. The first level is the power of two
// of the size (floor(log2(size))); each power of two is divided into 32
// second-level classes of equal width. Blocks below 256 bytes fall into one
// first-level row of 32 linear classes, 8 bytes wide. One bitmap over the first
// level and one per first-level row over the second level find a non-empty
// class of sufficient size with two bit scans, so allocation and release take
// constant time whatever the number of blocks.
//
// Every block starts with a size word (its flags say whether the block and
// its physical predecessor are free). A free block also records its
// predecessor in a boundary tag held in the last word of its predecessor's
// payload, which lets a released block coalesce immediately with free physical
// neighbours on either side. A used block therefore costs one 8-byte word.
//
// Figures on this 64-bit build:
// - sizes and addresses are multiples of 8 (tlsf_malloc returns 8-aligned
//   memory);
// - a request is rounded up to a multiple of 8 and to at least 24 bytes (room
//   for the two free-list links and the successor's boundary tag);
// - a block carries an 8-byte header, so splitting needs 32 spare bytes;
// - blocks are below 2^32 bytes; requests above tlsf_block_size_max fail.
//
// The heap is not thread-safe; callers serialise access. One exception:
// tlsf_block_size of a used block may run on any thread without that
// serialisation while others work on the heap (the size word is an atomic
// word whose size bits stay put while the block is used).

#include <cstddef>

typedef void* tlsf_t;

// Called once per block in address order: the block's payload, its size
// (what tlsf_block_size reports), non-zero for a used block, the user pointer.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

// Largest request any call accepts; larger ones return null.
constexpr size_t tlsf_block_size_max = 0xffffffffu;

// Builds a heap inside [memory, memory + bytes): the control structure at its
// start, the rest one free block. Returns null when the region is too small
// to hold the control structure and one block, or so large that its first
// block would not fit a size class.
tlsf_t tlsf_create(void* memory, size_t bytes);

// The heap owns no memory of its own; the caller releases the region.
void tlsf_destroy(tlsf_t tlsf);

void* tlsf_malloc(tlsf_t tlsf, size_t bytes);

// align is a power of two (0 and values below 8 mean 8); null when no block
// fits or align is not a power of two.
void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes);

// Releases ptr (null is ignored) and merges it with free physical neighbours.
void tlsf_free(tlsf_t tlsf, void* ptr);

// Resizes ptr for a block of bytes at align. The block stays in place when it
// is already aligned and is large enough by itself or together with a free
// physical successor; it is then trimmed to the request and the rest released.
// Otherwise a new block is taken, the contents copied and ptr released.
// bytes 0 releases ptr and returns null; a null ptr allocates. On failure
// null is returned and ptr stays valid and unchanged.
void* tlsf_realloc_align(tlsf_t tlsf, void* ptr, size_t align, size_t bytes);

// Usable bytes of a block (at least the adjusted request); 0 for null.
// Safe without the caller's lock for a used block, see above.
size_t tlsf_block_size(void* ptr);

// Verifies the physical chain, the boundary tags, the coalescing invariant,
// the free lists and the bitmaps. Returns 0 for a consistent heap, otherwise
// the number of inconsistencies found.
int tlsf_check_heap(tlsf_t tlsf);

// Visits every block, used and free, in address order.
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);
