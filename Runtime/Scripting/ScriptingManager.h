#pragma once

#include <map>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class MonoScriptCache;
namespace Kavex
{
class Type;
}

// The engine assembly and the namespaces its classes are looked up in.
extern const char* const kEngineAssemblyName;           // "KavexEngine.dll"
extern const char* const kEngineNameSpace;              // "KavexEngine"
extern const char* const kEngineAudioNameSpace;         // "KavexEngine.Audio"
extern const char* const kEngineDirectorNameSpace;      // "KavexEngine.Playables"
extern const char* const kEngineDirectorAudioNameSpace; // "KavexEngine.Playables.Audio"
extern const char* const kEngine2DNameSpace;            // "KavexEngine.U2D"
extern const char* const kEngineAINameSpace;            // "KavexEngine.AI"
extern const char* const kEngineProfilingNameSpace;     // "KavexEngine.Profiling"
extern const char* const kEngineVRNameSpace;            // "KavexEngine.VR"
extern const char* const kEngineRenderingNameSpace;     // "KavexEngine.Rendering"
extern const char* const kEngineVideoNameSpace;         // "KavexEngine.Video"

// The global manager through which engine code reaches the script side
// without knowing the backend (slot 5 of the manager context; the Mono
// backend's MonoManager derives from it and fills it after every load of
// the assemblies). It owns:
// - the map from every native type (by runtime type index) to the managed
//   class that wraps it, a native type without a class of its own taking its
//   nearest ancestor's, and the reverse map from exactly those classes (and a
//   few out-of-hierarchy pairs) to native types, sorted by class handle;
// - the registry of live script caches, one reference on each, by key;
// - the common scripting classes and the list of script assets.
// The type maps are empty until the first rebuild. Main thread, except that
// the cache registry is reached from the loading thread too (the caches'
// counts are atomic; the registry takes no lock of its own).
class ScriptingManager : public GlobalGameManager
{
public:
    enum ScriptingRuntimeVersion
    {
        kLegacyScriptingRuntime = 0,
        kLatestScriptingRuntime = 1
    };

    typedef std::pair<ScriptingClassPtr, const Kavex::Type*> ClassToNativeTypePair;
    // Keyed by the caches' pointer-wide keys (the complement of the class
    // handle).
    typedef std::map<long, MonoScriptCache*, std::less<long>,
                     stl_allocator<std::pair<const long, MonoScriptCache*>, kMemScriptManagerId>>
        ScriptCacheMap;

    ScriptingManager(MemLabelId label, ObjectCreationMode mode);

    // Answers false: the player trusts no token.
    virtual bool IsTrustedToken(const core::string& token);

    // Rebuilds both type maps from the loaded engine classes.
    void RebuildNativeTypeToScriptingClass();
    // Adds one pair to the reverse map, keeping its order; a null class is
    // ignored.
    void AddOutOfHierarchyNativeTypeToScriptingClass(const Kavex::Type* type, ScriptingClassPtr klass);
    // The native type recorded for exactly this class (no parents), or null.
    const Kavex::Type* NativeTypeForScriptingClass(ScriptingClassPtr klass) const;
    // A new object of the class, no constructor run; null for a null class.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);

    // The registered cache of the key, or null; counts are not touched.
    MonoScriptCache* GetMonoScriptCache(long key) const;
    // Files the cache under its key, taking the registry's reference, unless
    // a cache is filed there already (the earlier one stays).
    void RegisterScriptCache(MonoScriptCache* cache);
    // Told by a cache whose count dropped and stayed above zero: when only
    // the registry's reference is left, the entry goes and the cache is
    // released (and freed). An unregistered key is ignored.
    void NotifyScriptCacheRelease(long key);
    // Appends every registered cache in ascending key order.
    void GetAllMonoScriptCaches(dynamic_array<MonoScriptCache*>& caches) const;

    // "" in the player: the suffix of the user script assemblies' names.
    core::string GetUserDefinedAssemblyPostfix() const;
    // "Assembly-" + name + suffix + postfix + ".dll".
    core::string GetAssemblyName(core::string name, core::string suffix) const;
    core::string GetAssemblyNameForCSharp() const;          // Assembly-CSharp.dll
    core::string GetAssemblyNameForCSharpFirstPass() const; // Assembly-CSharp-firstpass.dll

    // Installs the main thread's synchronization context through the core
    // module; an exception is logged and otherwise ignored.
    void InitializeSynchronizationContext();

    // The process-wide runtime version: 0 (legacy, the value at process
    // start) or 1 (latest); fixed at start-up before the runtime is bound,
    // it selects the runtime's folder and library.
    static ScriptingRuntimeVersion GetScriptingRuntimeVersion();
    static void SetScriptingRuntimeVersion(int version);
    // "4.5" for the latest runtime, "2.0" otherwise.
    static const char* GetClasslibsProfile();

    CommonScriptingClasses& GetCommonClasses() { return m_CommonScriptingClasses; }
    MonoScriptManager& GetScriptManager() { return m_ScriptManager; }

    // The managed class of each native type by runtime type index (null:
    // none); read directly by the object services.
    std::vector<ScriptingClassPtr> nativeTypeToScriptingClass;
    // The registry of live script caches.
    ScriptCacheMap scriptCaches;
    // Sorted by class handle; one pair per class.
    std::vector<ClassToNativeTypePair> scriptingClassToNativeType;

protected:
    ~ScriptingManager() override;

    MonoScriptManager m_ScriptManager;
    CommonScriptingClasses m_CommonScriptingClasses;
};
typedef ScriptingManager::ScriptingRuntimeVersion ScriptingRuntimeVersion;

// The scripting manager (slot 5 of the manager context); asserts that it
// exists. The pointer form is null before it exists.
ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerPtr();

// The managed class of a native type: for Object and its descendants the
// type map's entry; the corlib Int32, Boolean, Single and Double for the
// native int, bool, float and double; null for anything else and for null.
ScriptingClassPtr TypeToScriptingClassIncludingBasicTypes(const Kavex::Type* type);
// The same class as a managed type object; null when there is no class.
ScriptingSystemTypeObjectPtr TypeToScriptingTypeObjectIncludingBasicTypes(const Kavex::Type* type);
// The native type of a class: for a class derived from the engine's managed
// Object the recorded pair (exact class only), the four basic types for
// their corlib classes, null otherwise.
const Kavex::Type* ScriptingTypeToTypeIncludingBasicTypes(ScriptingClassPtr klass);
const Kavex::Type* ScriptingTypeToTypeIncludingBasicTypes(ScriptingSystemTypeObjectPtr type);
