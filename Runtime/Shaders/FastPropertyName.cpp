#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Names by index and indices by name, under one lock: script calls name
// properties from any thread. Never destroyed, so names stay valid to the
// end of the process.
struct FastPropertyNameTable
{
    Mutex lock;
    std::vector<core::string> names;
    std::map<core::string, int> indices;
};

FastPropertyNameTable& GetFastPropertyNameTable()
{
    static FastPropertyNameTable* table = new FastPropertyNameTable();
    return *table;
}

// Zero-initialised, so names may be initialised from static constructors.
const Trexel::FastPropertyBuiltinNames* volatile s_FastPropertyBuiltinNames;

const char kFastPropertyNoninit[] = "<noninit>";
} // namespace

namespace Trexel
{
void SetFastPropertyBuiltinNames(const FastPropertyBuiltinNames* names)
{
    atomic_store_explicit(&s_FastPropertyBuiltinNames, names, Kavex::memory_order_release);
}

void FastPropertyName::Init(const char* name)
{
    if (name != nullptr && std::strcmp(name, kFastPropertyNoninit) == 0)
    {
        index = -1;
        return;
    }
    FastPropertyNameTable& table = GetFastPropertyNameTable();
    const core::string text(name != nullptr ? name : "");
    {
        Mutex::AutoLock lock(table.lock);
        std::map<core::string, int>::const_iterator found = table.indices.find(text);
        if (found != table.indices.end())
        {
            index = found->second;
            return;
        }
    }
    // The built-in lookups are immutable while installed: no lock needed.
    const FastPropertyBuiltinNames* builtins =
        atomic_load_explicit(&s_FastPropertyBuiltinNames, Kavex::memory_order_acquire);
    int flagged = -1;
    if (builtins != nullptr && builtins->find(text.c_str(), &flagged))
    {
        index = flagged;
        return;
    }
    Mutex::AutoLock lock(table.lock);
    // Another thread may have registered the text since the first look.
    std::map<core::string, int>::const_iterator found = table.indices.find(text);
    if (found != table.indices.end())
    {
        index = found->second;
        return;
    }
    index = static_cast<int>(table.names.size());
    table.names.push_back(text);
    table.indices.emplace(text, index);
}

const char* FastPropertyName::GetName() const
{
    if (IsBuiltin())
    {
        const FastPropertyBuiltinNames* builtins =
            atomic_load_explicit(&s_FastPropertyBuiltinNames, Kavex::memory_order_acquire);
        const char* text = builtins != nullptr ? builtins->name(index) : nullptr;
        return text != nullptr ? text : "";
    }
    FastPropertyNameTable& table = GetFastPropertyNameTable();
    Mutex::AutoLock lock(table.lock);
    if (index < 0 || index >= static_cast<int>(table.names.size()))
        return "";
    return table.names[index].c_str();
}
} // namespace Trexel
