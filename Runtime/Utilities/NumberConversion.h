#pragma once

#include <cstddef>

#include "Runtime/Core/Containers/StringFwd.h"

// Decimal parsers with the C library's reading rules (leading white space,
// one optional sign, digits up to the first other character; no digits give
// 0). Values beyond the type's range give its nearest limit; the unsigned
// forms negate a minus-signed value modulo 2 to the power of their width.
int StringToInt(const char* text);
unsigned int StringToUInt32(const char* text);
long long StringToSInt64(const char* text);
unsigned long long StringToUInt64(const char* text);

// Sign, digits and an optional point with digits; no exponent, no white
// space. Stores the count of characters read when consumed is not null.
float SimpleStringToFloat(const char* text, int* consumed = nullptr);

core::string IntToString(int value);
core::string UnsignedIntToString(unsigned int value);
core::string Int64ToString(long long value);
core::string UnsignedInt64ToString(unsigned long long value);
core::string DoubleToString(double value);
// "NaN", "-Infinity", "Infinity", otherwise the printf format applied to the
// value widened to double.
core::string FloatToString(float value, const char* format = "%f");

// Lower-case hexadecimal, two digits a byte, high digit first. The buffer
// form writes 2 x count characters and no NUL.
void BytesToHexString(const void* data, size_t count, char* output);
core::string BytesToHexString(const void* data, size_t count);
// Reads 2 x count digits of either case into count bytes, unvalidated.
void HexStringToBytes(const char* text, size_t count, void* output);

core::string MD5ToString(const unsigned char* digest);
core::string SHA1ToString(const unsigned char* digest);
