#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/MonoTypes.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Utilities/dynamic_bitset.h"

// The 39 engine assemblies, in table order; index 0 is kEngineAssemblyName.
enum
{
    kEngineAssemblyCount = 39,
    // The first index of the assemblies the game data names; the slot
    // before it is never loaded.
    kFirstGameAssemblyIndex = 40
};
extern const char* const kEngineAssemblyNames[kEngineAssemblyCount];

// The assembly kinds of m_AssemblyTypes.
enum AssemblyType
{
    kEngineAssembly = 0,
    kScriptAssembly = 1, // a name beginning with "Assembly-"
    kOtherAssembly = 2
};

// One load of the assemblies, from its first half to its second.
struct DomainReloadingData
{
    DomainReloadingData() : behaviourIDs(kMemMono), startTime(0), flag(false) {}

    dynamic_array<int> behaviourIDs; // the script components that existed at the start
    uint64_t startTime;              // monotonic ticks
    bool flag;                       // the argument of ReloadAssembly; unused in the player
};

// The Mono backend's scripting manager (registered as "MonoManager",
// persistent type ID 116, slot 5 of the manager context). It knows the
// assemblies: their file names (index 0 to 38 the engine assemblies of
// kEngineAssemblyNames, 39 a slot never loaded, 40 on those the game data
// names), the kind of each and the runtime image of each loaded one, all by
// the same index. Every assembly file lies in "Managed" under the current
// directory (the data folder).
//
// Awoken from the global managers, it loads every assembly once into the
// current domain (engine assemblies, the class-library initializer, a full
// collection, then the game's assemblies found on disk), fills the common
// scripting classes, rebuilds the type maps and the transfer traits, runs
// the after-load callbacks and reports the time taken. A second load is
// reported as an error and loads everything again.
//
// Stored form (version 3): "m_Scripts" (set of PPtr<MonoScript>),
// "m_AssemblyNames" (vector of string), "m_AssemblyTypes" (vector of int).
// Reading replaces the first stored name by the 39 engine names, so the
// stored names from the second on take the indexes from 39 on; the kinds
// stay as stored, except that data of version 2 or less read tolerantly
// gets them rebuilt from the names.
//
// Main thread only.
class MonoManager : public ScriptingManager
{
    // Registered below GlobalGameManager: ScriptingManager is no type of
    // the registry.
    KAVEX_DECLARE_OBJECT(MonoManager, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // The results of ReloadAssembly.
    enum AssemblyLoadFailure
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineOrEditorAssemblies = 2
    };

    MonoManager(MemLabelId label, ObjectCreationMode mode);

    // Loads all assemblies (both halves below); the result says what failed.
    AssemblyLoadFailure ReloadAssembly(bool flag);
    // Releases the script objects' managed state and loads the engine
    // assemblies; kFailedLoadingEngineOrEditorAssemblies on failure (the
    // engine images and the class maps are cleared), else kEverythingLoaded.
    AssemblyLoadFailure BeginReloadAssembly(DomainReloadingData& data);
    // For each ID of a loaded or loadable script component: leaves the
    // behaviour managers when it is in them, else tells a scriptable object
    // that it is unloaded.
    static void RemoveBehavioursFromManager(const dynamic_array<int>& instanceIDs);
    // Loads the masked assemblies, then rebuilds classes, maps and traits
    // and runs the after-load callbacks; kFailedLoadingScriptAssemblies when
    // an assembly failed.
    AssemblyLoadFailure EndReloadAssembly(const DomainReloadingData& data, const dynamic_bitset& mask);
    // Loads the assemblies whose bit is set (already loaded engine images
    // stay); true when at least one failed. Each failure is logged as
    // `Loading script assembly "<relative path>" failed!`.
    bool LoadAssemblies(const dynamic_bitset& mask);

    // The masks are filled in place (the bit set is not copyable).
    // 40 bits, 0 to 38 set when `load`.
    static void GetSystemAssemblyMask(bool load, dynamic_bitset& mask);
    // One bit per name: 0 to 38 set, 39 clear, 40 on set when the file exists.
    void GetAvailableDllAssemblyMask(dynamic_bitset& mask) const;
    // "Managed/<name>".
    core::string GetAssemblyPath(int index) const;
    // The file name of a loaded assembly; empty otherwise.
    core::string GetAssemblyName(int index) const;
    MonoAssembly* GetAssembly(int index) const;
    // The kind at the index; kOtherAssembly outside the table.
    int GetAssemblyType(int index) const;
    int GetAssemblyIndexFromAssemblyName(const core::string& name) const;
    int GetAssemblyIndexFromImage(MonoImage* image) const;
    core::string GetAssemblyIdentifierFromImage(MonoImage* image) const;
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }

    // The class from the core library if it has it, else from the first
    // loaded image (index order) that has it.
    MonoClass* GetMonoClass(const char* name, const char* nameSpace) const;
    // The first class found ignoring case in the loaded images (not corlib).
    MonoClass* GetMonoClassCaseInsensitive(const char* name, const char* nameSpace) const;
    // Every class of the name (any namespace, any case), at most one per
    // loaded image, in index order.
    std::vector<MonoClass*> GetMonoClassesCaseInsensitive(const char* name) const;
    // The class `nameSpace.className` of the named assembly: "mscorlib.dll"
    // is the core library, a listed name its image, another name a loaded
    // assembly of that name ("dll" extension optional). A class the engine
    // assembly (index 0) lacks is looked for in the engine modules (1 to
    // 38). Null when the runtime is not initialised or nothing matches.
    // The images GetMonoClassWithAssemblyName searches, in its order; empty
    // when the runtime is down or the assembly not loaded.
    void GetClassSearchImages(const core::string& assemblyName, std::vector<MonoImage*>& images) const;
    MonoClass* GetMonoClassWithAssemblyName(const core::string& className, const core::string& nameSpace,
                                            const core::string& assemblyName) const;
    // A class of image 0 (namespace "KavexEngine" unless given); a missing
    // one that is not optional logs "Mono Class %s couldn't be found! This
    // might lead to random crashes later on!".
    MonoClass* GetBuiltinMonoClass(const char* name, bool optional = false) const;
    MonoClass* GetBuiltinMonoClass(const char* name, const char* nameSpace, bool optional = false) const;

    // Whether the path (made absolute, backslashes as "/") names the file of
    // an assembly from index 40 on.
    bool IsThisFileAnAssemblyThatCouldChange(core::string& path) const;

    // Zeroes the common scripting classes (the module tables are left) and
    // empties the native-type map.
    void CleanupClassIDMaps();
    // Fills the common scripting classes and tells the core module the
    // project folder (the current directory with a trailing "/").
    virtual void RebuildCommonMonoClasses();

    // The runtime's security settings applied before every load (the
    // platform layer installs them when it starts the runtime); none by
    // default.
    typedef void (*SecurityModeSetup)();
    static void SetSecurityModeSetup(SecurityModeSetup setup);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void ThreadedCleanup() {}

    // Replaces the assembly table as held in memory (names and kinds by
    // index), for the data writers and the tests. A writer stores the
    // names in their stored form: first the one entry that stands for the
    // engine table, then the names of the indexes from 39 on.
    void SetAssemblyNamesAndTypes(const std::vector<core::string>& names, const dynamic_array<int>& types);
    const std::vector<core::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    const dynamic_array<int>& GetAssemblyTypes() const { return m_AssemblyTypes; }
    const std::vector<MonoImage*>& GetAssemblyImages() const { return m_AssemblyImages; }

protected:
    ~MonoManager() override;

private:
    MonoImage* ImageForAssemblyName(const core::string& assemblyName) const;

    std::vector<MonoImage*> m_AssemblyImages;
    std::vector<core::string> m_AssemblyNames;
    dynamic_array<int> m_AssemblyTypes;
};

// The manager, null before it exists (GetMonoManager() of the manager
// context is the same).
MonoManager* GetMonoManagerPtr();
