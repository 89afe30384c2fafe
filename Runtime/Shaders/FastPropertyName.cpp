#include "Runtime/Shaders/FastPropertyName.h"

#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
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
} // namespace

namespace Trexel
{
void FastPropertyName::Init(const char* name)
{
    FastPropertyNameTable& table = GetFastPropertyNameTable();
    Mutex::AutoLock lock(table.lock);
    const core::string text(name != nullptr ? name : "");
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
    FastPropertyNameTable& table = GetFastPropertyNameTable();
    Mutex::AutoLock lock(table.lock);
    if (index < 0 || index >= static_cast<int>(table.names.size()))
        return "";
    return table.names[index].c_str();
}
} // namespace Trexel
