#pragma once

#include <map>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The table of resources that scripts load by path, and what each object
// depends on. Paths are matched ignoring letter case; an entry's path is a
// prefix of the paths below it ("a/b" matches "a/b" and "a/b/c"). Main
// thread.
class ResourceManager
{
public:
    struct Entry
    {
        core::string path; // lower case
        int instanceID;
    };
    typedef dynamic_array<Entry>::const_iterator const_iterator;
    typedef std::pair<const_iterator, const_iterator> range;

    ResourceManager();

    void AddResource(const core::string& path, int instanceID);
    // Records that `instanceID` needs `dependency` loaded with it.
    void AddDependency(int instanceID, int dependency);
    void Clear();

    // The entries of a path, in table order.
    range GetPathRange(const core::string& path) const;
    range GetAll() const;
    // Appends the object and, recursively, its dependencies, each once.
    void FindDependencies(int instanceID, dynamic_array<int>& out) const;

private:
    dynamic_array<Entry> m_Entries; // sorted by path
    std::multimap<int, int> m_Dependencies;
};

// The player's table. The resource manager joins the manager context (and
// its GetResourceManager accessor) once it becomes a stored manager; until
// then loading reaches its one table here.
ResourceManager& GetPlayerResources();
