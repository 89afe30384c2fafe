#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;

// The engine's own assets (shaders, the default font, the primitive meshes,
// the splash and GUI-skin textures) live in one serialized file,
// "Library/kavex default resources", which start-up maps onto
// "<contents>/Resources/kavex default resources" beside the executable.
// This manager is the fixed table that names them: each row ties a name and
// a type to the object's local identifier in that file. It never reads the
// file: a row's instance ID comes from the persistent manager when the row
// is registered, and the object is loaded from the file on its first lookup.
//
// Rows are ordered by name (bytes, case-sensitive), then untyped before
// typed, then by persistent type ID; lookup is a binary search for an exact
// match of name and type ID. A row keeps the persistent type ID of its
// class even when this build registers no such class; such a row is never
// found, since no caller can ask for that type.
//
// One manager per process, created and destroyed by the ordered start-up
// and clean-up. No lock: filled, emptied and read on the main thread.
class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;        // a literal of the program, not owned
        const Kavex::Type* type; // null when the class is not in this build
        int64_t fileID;          // local identifier in the resource file
        int instanceID;          // from the persistent manager at registration
        bool flag;               // stored as registered, never read here
        int persistentTypeID;    // kNoType for an untyped row
    };
    enum
    {
        kNoType = -1
    };

    BuiltinResourceManager();

    // Points the table at `resourcePath` (the logical path, by default
    // kResourcePath), enables lookups, registers the 59 rows and sorts.
    void InitializeResources();
    void InitializeResources(const core::string& resourcePath);

    // Each appends one row (instance ID from the persistent manager for
    // the current resource path) and none sorts: rows registered after
    // InitializeResources need SortResources before the next lookup.
    void RegisterShader(int64_t fileID, const char* name, bool flag);
    void RegisterResource(int64_t fileID, const char* name, const Kavex::Type* type, bool flag);
    void RegisterBuiltinScript(int64_t fileID, const char* name);
    int RegisterResourceInternal(int64_t fileID, const char* name, const Kavex::Type* type, bool flag);
    void SortResources();

    // An object made in memory rather than read from the file takes the
    // row of (type, name), which is added when the table has none; the
    // table is sorted again. The name must outlive the row.
    void RegisterResource(const Kavex::Type* type, const char* name, Object& object);
    // Removes the row of exactly (type, name), if there is one.
    void UnregisterResource(const Kavex::Type* type, const char* name);

    // The object of the row with this name and exactly this type, loaded on
    // first use; null when lookups are off (silently, except for
    // "Soft.psd"), or with the error "The resource <name> could not be
    // loaded from the resource file!" when there is no row, the object
    // cannot be loaded or it is not of the type.
    Object* GetResource(const Kavex::Type* type, const core::string& name);
    template<class T>
    T* GetResource(const core::string& name)
    {
        return static_cast<T*>(GetResource(TypeOf<T>(), name));
    }
    // The row's instance ID, or 0; loads nothing, logs nothing, and answers
    // whether or not lookups are on.
    int GetResourceInstanceID(const Kavex::Type* type, const core::string& name) const;
    // GetResource of every row in table order, nulls included.
    dynamic_array<Object*> GetAllResources();
    // Destroys the rows' objects that are loaded (those never loaded are
    // not created for it) and empties the table. Lookups stay as they were.
    void DestroyAllResources();

    const dynamic_array<Resource>& GetRows() const { return m_Rows; }
    const core::string& GetResourceFilePath() const { return m_ResourceFilePath; }
    bool IsLookupEnabled() const { return m_LookupEnabled; }

    // The process's manager: made by the ordered start-up, filled when the
    // engine brings graphics up, emptied when it takes them down.
    static void StaticInitialize(void*);
    static void StaticDestroy(void*);
    static void InitializeAllResources();
    static bool AreResourcesInitialized();

private:
    const Resource* Find(const Kavex::Type* type, const char* name) const;
    Resource* FindMutable(const Kavex::Type* type, const char* name);

    dynamic_array<Resource> m_Rows;
    core::string m_ResourceFilePath;
    bool m_LookupEnabled;
};

extern const char* const kResourcePath; // "Library/kavex default resources"

// The process's manager; null before StaticInitialize and after StaticDestroy.
BuiltinResourceManager* GetBuiltinResourceManager();
// Makes `manager` the process's manager and returns the one it replaces;
// tests put a table of their own in place and restore the previous one.
BuiltinResourceManager* SwapBuiltinResourceManager(BuiltinResourceManager* manager);

// "KavexEngine.Resources::GetBuiltinResource": the object of `path` whose
// engine type the script class of `systemType` stands for, as its managed
// wrapper, when that wrapper is of the class or a subclass; null otherwise.
// An empty path sets *exception to an argument exception "Invalid path".
ScriptingObjectPtr GetScriptingBuiltinResource(ScriptingSystemTypeObjectPtr systemType, const core::string& path,
                                               ScriptingExceptionPtr* exception);
ScriptingObjectPtr GetScriptingBuiltinResourceFromManager(BuiltinResourceManager& manager,
                                                          ScriptingSystemTypeObjectPtr systemType,
                                                          const core::string& path, ScriptingExceptionPtr* exception);
// The same from the script class itself; the form above finds the class of
// its type object and asks this one.
ScriptingObjectPtr GetScriptingBuiltinResourceForClass(BuiltinResourceManager& manager, ScriptingClassPtr klass,
                                                       const core::string& path, ScriptingExceptionPtr* exception);
