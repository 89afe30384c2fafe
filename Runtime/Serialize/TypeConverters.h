#pragma once

#include <cstddef>

// The stored bytes of a field whose stored type differs from the type the
// current class asks for, as the tolerant reader hands them to a
// converter: exactly the bytes of the stored value, in file byte order.
struct StoredFieldBytes
{
    const void* data;
    size_t size;
    // The file is of the other byte order (transfer flag 0x200).
    bool swapBytes;
};

// Turns one stored value into the current type at destination. False when
// the stored bytes are not what the converter reads (their size differs):
// the field is then left as it was.
typedef bool TypeConverterFunction(void* destination, const StoredFieldBytes& stored);

// The converters by (stored type name, current type name), as the type
// trees spell the names ("float", "unsigned int", "Type*", ...).
// Registration happens at start-up, before any file is read; lookups may
// then come from any thread, registration may not run beside them.

// Enters or replaces the converter of the pair. The names are copied.
void RegisterTypeConverter(const char* storedType, const char* currentType, TypeConverterFunction* function);
// The converter of the pair, or null.
TypeConverterFunction* FindTypeConverter(const char* storedType, const char* currentType);
size_t GetTypeConverterCount();
// Forgets every converter (player shutdown, and tests that restore the set).
void ClearTypeConverters();
