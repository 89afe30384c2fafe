#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"

// Standard Base64 (RFC 4648 alphabet, "=" fill). Encoding can break lines:
// every line of lineLength / 4 groups, and the last one, ends with the
// separator. Decoding skips characters outside the alphabet and never
// writes more than the capacity.
void Base64Encode(const uint8_t* data, size_t length, core::string& output, int32_t lineLength,
                  const core::string& lineSeparator);

size_t Base64Decode(const char* text, size_t textLength, uint8_t* output, size_t outputCapacity);
size_t Base64Decode(const core::string& text, uint8_t* output, size_t outputCapacity);
