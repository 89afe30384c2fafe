#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <cstring>
#include <vector>

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
struct NameConversion
{
    core::string className;
    core::string oldName;
    core::string newName;
};

struct NameConversionTable
{
    Mutex mutex;
    std::vector<NameConversion> conversions;
    volatile int32_t count = 0;
};

NameConversionTable& GetNameConversionTable()
{
    static NameConversionTable table;
    return table;
}
} // namespace

namespace
{
SafeBinaryReadConverter* volatile gSafeBinaryReadConverter = nullptr;
}

void SetSafeBinaryReadConverter(SafeBinaryReadConverter* converter)
{
    Kavex::atomic_store_explicit(&gSafeBinaryReadConverter, converter, Kavex::memory_order_release);
}

SafeBinaryReadConverter* GetSafeBinaryReadConverter()
{
    return Kavex::atomic_load_explicit(&gSafeBinaryReadConverter, Kavex::memory_order_acquire);
}

void RegisterAllowNameConversion(const char* className, const char* oldName, const char* newName)
{
    NameConversionTable& table = GetNameConversionTable();
    Mutex::AutoLock lock(table.mutex);
    for (const NameConversion& conversion : table.conversions)
        if (conversion.className == className && conversion.oldName == oldName && conversion.newName == newName)
            return;
    table.conversions.push_back(NameConversion{className, oldName, newName});
    Kavex::atomic_store_explicit(&table.count, static_cast<int32_t>(table.conversions.size()),
                                 Kavex::memory_order_release);
}

bool AllowNameConversion(const char* className, const char* oldName, const char* newName)
{
    NameConversionTable& table = GetNameConversionTable();
    Mutex::AutoLock lock(table.mutex);
    for (const NameConversion& conversion : table.conversions)
        if (conversion.newName == newName && conversion.oldName == oldName && conversion.className == className)
            return true;
    return false;
}

bool HasAllowedNameConversions()
{
    return Kavex::atomic_load_explicit(&GetNameConversionTable().count, Kavex::memory_order_acquire) != 0;
}

void UnregisterAllowNameConversion(const char* className, const char* oldName, const char* newName)
{
    NameConversionTable& table = GetNameConversionTable();
    Mutex::AutoLock lock(table.mutex);
    for (size_t i = 0; i < table.conversions.size(); ++i)
    {
        const NameConversion& conversion = table.conversions[i];
        if (conversion.className == className && conversion.oldName == oldName && conversion.newName == newName)
        {
            table.conversions.erase(table.conversions.begin() + i);
            break;
        }
    }
    Kavex::atomic_store_explicit(&table.count, static_cast<int32_t>(table.conversions.size()),
                                 Kavex::memory_order_release);
}
