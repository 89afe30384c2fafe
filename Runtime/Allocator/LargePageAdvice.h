#pragma once

#include <cstddef>

// Asks the system to back the whole large pages inside a block of fresh
// memory with large pages: one fault then maps a large page instead of
// hundreds of small ones. Blocks smaller than a large page are left alone;
// a system without the advice ignores it. The memory stays the caller's.
void AdviseLargePages(void* memory, size_t bytes);

// The size from which a block is worth the advice.
const size_t kLargePageAdviceMinimum = 4u * 1024u * 1024u;
