#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"

// The SHA-1 digest of `length` bytes at `data`, as 40 lower-case
// hexadecimal digits, two per byte in digest order. `data` may be null when
// `length` is 0. Thread-safe. The bundle cache derives folder names from
// URLs with it, so its text is part of the cache layout.
core::string GenerateHash(const uint8_t* data, unsigned long length);
