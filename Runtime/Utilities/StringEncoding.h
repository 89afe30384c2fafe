#pragma once

#include <cstddef>

#include "Runtime/Core/Containers/StringFwd.h"

// Stores a text with line breaks on one line: a backslash becomes two
// backslashes, a carriage return "\r" and a line feed "\n". Both change
// the text in place; it keeps its memory label.
void EncodeStringWithNewlines(core::string& text);
void DecodeStringWithNewlines(core::string& text);

// output[i] = data[i] ^ (key[i % keyLength] + i) mod 256; applying it twice
// with the same key gives the data back. An empty key counts as a key of
// one zero byte.
void XORCrypt(const void* key, size_t keyLength, const void* data, size_t dataLength, void* output);
// The combined bytes as lower-case hexadecimal text, and back.
void XOREncryptToHexString(const core::string& key, const core::string& text, core::string& output);
void XORDecryptFromHexString(const core::string& key, const core::string& hexText, core::string& output);
