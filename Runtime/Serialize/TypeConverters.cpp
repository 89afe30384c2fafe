#include "Runtime/Serialize/TypeConverters.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
typedef std::map<std::pair<const char*, const char*>, SafeBinaryReadConverter, SerializeNamePairLess> ConverterTable;

// Zero-initialised, so that registrations made before the runtime's
// initialisation find it as well (it is created on first use).
ConverterTable* gConverterTable = nullptr;
AllowNameConversions* gGlobalNameConversions = nullptr;

ConverterTable& GetOrCreateConverterTable()
{
    if (gConverterTable == nullptr)
        gConverterTable = KAVEX_NEW(ConverterTable, kMemSerialization)();
    return *gConverterTable;
}

void InitializeConverterTable(void*)
{
    GetOrCreateConverterTable();
}

void CleanupConverterTableStorage(void*)
{
    KAVEX_DELETE(gConverterTable, kMemSerialization);
    gConverterTable = nullptr;
}

RegisterRuntimeInitializeAndCleanup gConverterTableCallbacks(InitializeConverterTable, CleanupConverterTableStorage, 0);
RegisterRuntimeInitializeAndCleanup s_TranferNameConversionsManagerCallbacks(InitializeGlobalNameConversion,
                                                                             CleanupGlobalNameConversion, 0);

char* CopyOldName(const char* name)
{
    const size_t length = strlen(name) + 1;
    char* copy = static_cast<char*>(KAVEX_MALLOC_ALIGNED(kMemSerialization, length, 16));
    memcpy(copy, name, length);
    return copy;
}
} // namespace

// --- Converters ---

void SafeBinaryRead::RegisterConverter(const char* storedType, const char* requestedType,
                                       SafeBinaryReadConverter converter)
{
    GetOrCreateConverterTable()[std::make_pair(storedType, requestedType)] = converter;
}

void SafeBinaryRead::CleanupConverterTable()
{
    if (gConverterTable != nullptr)
        gConverterTable->clear();
}

SafeBinaryReadConverter FindConverter(const char* storedType, const char* requestedType)
{
    if (gConverterTable == nullptr || storedType == nullptr || requestedType == nullptr)
        return nullptr;
    ConverterTable::const_iterator found = gConverterTable->find(std::make_pair(storedType, requestedType));
    return found != gConverterTable->end() ? found->second : nullptr;
}

size_t GetConverterCount()
{
    return gConverterTable != nullptr ? gConverterTable->size() : 0;
}

// --- Renames ---

void RegisterAllowNameConversion(AllowNameConversions& table, const char* typeName, const char* oldName,
                                 const char* newName)
{
    const char* stored = table.ownsOldNames ? CopyOldName(oldName) : oldName;
    const bool inserted = table.conversions[std::make_pair(typeName, newName)].insert(stored).second;
    if (!inserted && table.ownsOldNames)
        KAVEX_FREE(kMemSerialization, const_cast<char*>(stored));
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    InitializeGlobalNameConversion(nullptr);
    RegisterAllowNameConversion(*gGlobalNameConversions, typeName, oldName, newName);
}

void RegisterAllowNameConversionInDerivedTypes(const char* typeName, const char* oldName, const char* newName)
{
    const Kavex::Type* type = Kavex::Type::FindTypeByName(typeName);
    if (type == nullptr)
        return;
    dynamic_array<const Kavex::Type*> derived(kMemTempAlloc);
    type->FindAllDerivedClasses(derived, Kavex::Type::kOnlyNonAbstract);
    for (const Kavex::Type* each : derived)
        RegisterAllowNameConversion(each->GetName(), oldName, newName);
}

AllowNameConversions* CreateAllowNameConversions()
{
    AllowNameConversions* table = KAVEX_NEW(AllowNameConversions, kMemSerialization)();
    table->ownsOldNames = true;
    return table;
}

void DestroyAllowNameConversions(AllowNameConversions* table)
{
    if (table == nullptr)
        return;
    if (table->ownsOldNames)
        for (const AllowNameConversions::Conversions::value_type& entry : table->conversions)
            for (const char* name : entry.second)
                KAVEX_FREE(kMemSerialization, const_cast<char*>(name));
    KAVEX_DELETE(table, kMemSerialization);
}

const AllowNameConversions::OldNames* GetAllowNameConversions(const AllowNameConversions* table, const char* typeName,
                                                              const char* newName)
{
    if (table == nullptr || typeName == nullptr || newName == nullptr)
        return nullptr;
    AllowNameConversions::Conversions::const_iterator found =
        table->conversions.find(std::make_pair(typeName, newName));
    return found != table->conversions.end() ? &found->second : nullptr;
}

AllowNameConversions* GetGlobalAllowNameConversions()
{
    return gGlobalNameConversions;
}

void InitializeGlobalNameConversion(void*)
{
    if (gGlobalNameConversions == nullptr)
        gGlobalNameConversions =
            KAVEX_NEW_AS_ROOT(AllowNameConversions, kMemSerialization, "SerializationBackwardsCompatibility", "")();
}

void CleanupGlobalNameConversion(void*)
{
    DestroyAllowNameConversions(gGlobalNameConversions);
    gGlobalNameConversions = nullptr;
}

bool AllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    const AllowNameConversions::OldNames* names = GetAllowNameConversions(gGlobalNameConversions, typeName, newName);
    return names != nullptr && names->count(oldName) != 0;
}

void UnregisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    if (gGlobalNameConversions == nullptr)
        return;
    AllowNameConversions::Conversions::iterator found =
        gGlobalNameConversions->conversions.find(std::make_pair(typeName, newName));
    if (found == gGlobalNameConversions->conversions.end())
        return;
    found->second.erase(oldName);
    if (found->second.empty())
        gGlobalNameConversions->conversions.erase(found);
}
