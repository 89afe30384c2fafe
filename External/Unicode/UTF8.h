#pragma once

#include <cstddef>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// Conversion between UTF-8, UTF-16 and UTF-32, and the check of UTF-8
// structure. The engine keeps its text as UTF-8; UTF-16 made from UTF-8
// holds only characters up to U+FFFF (anything above becomes U+FFFD), so a
// UTF-8 text never needs more UTF-16 units than it has bytes.
//
// Every function is stateless and may run on any thread. Zero bytes and
// units are ordinary characters: nothing here writes or looks for a
// terminator.

// Any value but kConversionStrict converts leniently.
enum ConversionFlags : int
{
    kConversionStrict = 0,
    kConversionLenient = 1
};

enum ConversionStatus
{
    kConversionCompleted = 0,
    // The source ends inside a UTF-8 multi-byte sequence.
    kConversionSourceTruncated = 1,
    // The next character does not fit into the rest of the target.
    kConversionTargetFull = 2,
    // An ill-formed UTF-8 sequence, or (strict only) an unpaired UTF-16
    // surrogate.
    kConversionSourceMalformed = 3
};

// Core converters. They convert from *source towards sourceEnd into
// *target, never writing at or past targetEnd, and advance both pointers:
// the source to the first character not converted, the target behind the
// last character written. A character is converted whole or not at all.
// They never allocate. The flags only matter from UTF-16 to UTF-8: strict
// refuses unpaired surrogates, lenient encodes them as they are.
ConversionStatus ConvertUTF8toUTF16(const unsigned char** source, const unsigned char* sourceEnd,
                                    unsigned short** target, unsigned short* targetEnd, ConversionFlags flags);
ConversionStatus ConvertUTF8toUTF32(const unsigned char** source, const unsigned char* sourceEnd, unsigned int** target,
                                    unsigned int* targetEnd, ConversionFlags flags);
ConversionStatus ConvertUTF16toUTF8(const unsigned short** source, const unsigned short* sourceEnd,
                                    unsigned char** target, unsigned char* targetEnd, ConversionFlags flags);
ConversionStatus ConvertUTF32toUTF8(const unsigned int** source, const unsigned int* sourceEnd, unsigned char** target,
                                    unsigned char* targetEnd, ConversionFlags flags);

// Convenience forms: lenient, one pass into worst-case room. The decoders
// fail (false, count 0) only on an ill-formed sequence; a sequence cut off
// by the end of the input is dropped. Units already written before a
// failure are not counted and must not be used. The encoders never fail.
//
// `output` holds at least `length` units (one per input byte).
bool ConvertUTF8toUTF16(const unsigned char* source, int length, unsigned short* output, int& outputLength);
// `output` holds at least `length` values.
bool ConvertUTF8toUTF32(const unsigned char* source, int length, unsigned int* output, int& outputLength);
// `output` holds at least 4 * `length` bytes.
bool ConvertUTF16toUTF8(const unsigned short* source, int length, unsigned char* output, int& outputLength);
bool ConvertUTF32toUTF8(const unsigned int* source, int length, unsigned char* output, int& outputLength);
// Replaces the string's text by the converted bytes. The string grows to
// the worst case first and keeps that capacity.
bool ConvertUTF16toUTF8(const unsigned short* source, int length, core::string& output);
bool ConvertUTF32toUTF8(const unsigned int* source, int length, core::string& output);
// Array forms. The array is first resized to one element per input byte:
// below that capacity an owning array reallocates to exactly that size, and
// an array over memory it does not own takes storage of its own of exactly
// that size (above it, it converts into that memory). Afterwards the size is
// the count written, 0 after a failure; the capacity stays as grown.
bool ConvertUTF8toUTF16(const unsigned char* source, int length, dynamic_array<unsigned short, 2>& output);
bool ConvertUTF8toUTF16(const core::string& source, dynamic_array<unsigned short, 2>& output);
bool ConvertUTF8toUTF32(const core::string& source, dynamic_array<unsigned int, 4>& output);
bool ConvertUTF16toUTF8(const dynamic_array<unsigned short, 2>& source, core::string& output);
bool ConvertUTF32toUTF8(const dynamic_array<unsigned int, 4>& source, core::string& output);

// Whether the bytes have UTF-8 structure: lead and continuation bytes in
// place, no overlong form, no sequence cut off by the end. Encoded
// surrogates and four-byte values up to 0x1FFFFF pass; the decoders are
// stricter.
bool IsStringValidUTF8(const unsigned char* text, unsigned long length);

// Byte order marks: the bytes EF BB BF, and the unit U+FEFF. The converters
// neither strip nor add them; callers that read files decide.
bool HasUTF8BOM(const char* text, size_t length);
bool HasUTF8BOM(const core::string& text);
bool HasUTF16BOM(const unsigned short* text, size_t length);
