#pragma once

#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The map of the game's Resources folders: for every asset there, its path
// (relative to its Resources folder, without extension, lower case) and its
// object, plus, for objects that need them, the objects to load with them.
// Built with the game, read with the global managers (slot 12, persistent
// type ID 147) and only queried by the player. Main thread; no lock.
//
// Stored form, in transfer order after the global-manager part:
//   "m_Container"       map of string to PPtr<Object>, written in key order
//   "m_DependentAssets" vector of {PPtr<Object> "m_Object",
//                       vector of PPtr<Object> "m_Dependencies"}, aligned
// Every read clears the map (inserting each entry after those of an equal
// key), makes each vector exactly as long (and large) as its stored count,
// and sorts the dependency records by their object's instance ID. A stored
// reference whose file index names no file of the data resolves to no
// object: a record without an object is dropped with a warning, a missing
// dependency is kept in its list but never loaded or walked.
class ResourceManager : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(ResourceManager, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // Keys compare their bytes as unsigned values; a prefix sorts first.
    struct PathLess
    {
        bool operator()(const core::string& a, const core::string& b) const
        {
            const size_t common = a.size() < b.size() ? a.size() : b.size();
            const int byBytes = std::memcmp(a.c_str(), b.c_str(), common);
            return byBytes != 0 ? byBytes < 0 : a.size() < b.size();
        }
    };
    typedef std::multimap<core::string, PPtr<Object>, PathLess> Container;
    typedef Container::const_iterator const_iterator;
    typedef std::pair<const_iterator, const_iterator> range;

    struct Dependency
    {
        PPtr<Object> m_Object;
        std::vector<PPtr<Object>> m_Dependencies;

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    typedef std::vector<Dependency> Dependencies;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // The whole map in key order.
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }
    // The entries whose key is exactly `path` with ASCII A-Z folded to
    // lower case; an absent path gives an empty range. Folders are not
    // prefixes: "a" does not find "a/b".
    range GetPathRange(const core::string& path) const;

    // Loads everything the object depends on, directly or not, scripts
    // first: one walk loads only the MonoScripts of the closure, a second
    // every other object, each depth-first in list order and each object
    // before its own dependencies. The object itself is not loaded.
    void PreloadDependencies(int instanceID);
    // Appends the ID and, depth-first in list order, every ID it depends
    // on, each at most once in `out` (IDs already there are not repeated).
    void FindDependencies(int instanceID, dynamic_array<int>& out) const;
    // Frees every dependency list.
    void ClearDependencyInfo();

    // Building the map in code (tests and writers): an entry under the
    // lower-cased path, after those of an equal key; a dependency appended
    // to the object's list (the record made and kept sorted as needed).
    void AddResource(const core::string& path, int instanceID);
    void AddDependency(int instanceID, int dependency);
    void Clear();

    const Container& GetContainer() const { return m_Container; }
    const Dependencies& GetDependentAssets() const { return m_DependentAssets; }

    // Folds ASCII upper case to lower case, other bytes unchanged.
    static core::string ToLowerPath(const core::string& path);

protected:
    ~ResourceManager() override;

private:
    const Dependency* FindRecord(int instanceID) const;
    void SortDependencies();
    // After a read: drops records whose object resolved to none.
    void DropRecordsWithoutObject();
    // Walks the records depth first in list order from instanceID. Told the
    // start (asDependency false), then each non-zero dependency as the walk
    // comes to it, enter answers the record to walk into next, or null.
    template<class Enter>
    void WalkDependencies(int instanceID, Enter enter) const;
    template<bool kScriptsOnly>
    void PreloadWalk(int instanceID, std::unordered_set<int>& visited);

    Dependencies m_DependentAssets; // sorted by m_Object's instance ID
    Container m_Container;
};

// GetResourceManager() (ManagerContext.h): the manager of slot 12, null
// until the global managers are loaded.
