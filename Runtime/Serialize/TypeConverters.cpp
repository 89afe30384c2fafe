#include "Runtime/Serialize/TypeConverters.h"

#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
struct TypeConverterEntry
{
    core::string storedType;
    core::string currentType;
    TypeConverterFunction* function;
};

// Few entries, looked up only for fields whose type changed: a list in
// registration order is enough.
dynamic_array<TypeConverterEntry>& TypeConverterEntries()
{
    static dynamic_array<TypeConverterEntry> entries(kMemSerialization);
    return entries;
}

TypeConverterEntry* FindTypeConverterEntry(const char* storedType, const char* currentType)
{
    for (TypeConverterEntry& entry : TypeConverterEntries())
        if (strcmp(entry.storedType.c_str(), storedType) == 0 && strcmp(entry.currentType.c_str(), currentType) == 0)
            return &entry;
    return nullptr;
}
} // namespace

void RegisterTypeConverter(const char* storedType, const char* currentType, TypeConverterFunction* function)
{
    if (TypeConverterEntry* entry = FindTypeConverterEntry(storedType, currentType))
    {
        entry->function = function;
        return;
    }
    TypeConverterEntries().push_back(TypeConverterEntry{core::string(storedType, kMemSerialization),
                                                        core::string(currentType, kMemSerialization), function});
}

TypeConverterFunction* FindTypeConverter(const char* storedType, const char* currentType)
{
    const TypeConverterEntry* entry = FindTypeConverterEntry(storedType, currentType);
    return entry != nullptr ? entry->function : nullptr;
}

size_t GetTypeConverterCount()
{
    return TypeConverterEntries().size();
}

void ClearTypeConverters()
{
    TypeConverterEntries().clear();
}
