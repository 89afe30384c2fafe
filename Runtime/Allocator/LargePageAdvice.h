#pragma once

#include <cstddef>

// Asks the system to back the whole large pages inside a block of fresh
// memory with large pages: one fault then maps a large page instead of
// hundreds of small ones. Blocks smaller than a large page are left alone;
// a system without the advice ignores it. The memory stays the caller's.
void AdviseLargePages(void* memory, size_t bytes);

// The size from which a block is worth the advice.
const size_t kLargePageAdviceMinimum = 4u * 1024u * 1024u;

// Backs the whole small pages inside a block of memory the caller is about to
// write, in one request: one call in place of a fault a page. Only whole
// pages inside the block are touched, and their bytes are kept (fresh memory
// stays zero). A system without the request leaves the pages to fault in as
// they are written.
void PopulatePages(void* memory, size_t bytes);

// The small page of the system.
const size_t kSmallPageSize = 4096u;
