#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class MonoManager;
class Object;
struct CachedSerializationData;

// What kind of class a script cache stands for. Only behaviours and
// scriptable objects get a method table; the negative values say why a
// class cannot be driven by the engine.
enum MonoScriptType : int32_t
{
    kMonoScriptTypeBehaviour = 0,
    kMonoScriptTypeScriptableObject = 1,
    // Treated like a scriptable object by script components; never made by
    // the cache creation.
    kMonoScriptTypeOtherScriptableObject = 2,
    kMonoScriptTypeUnset = -1,
    kMonoScriptTypeUnrelated = -2,
    kMonoScriptTypeAbstract = -4,
    kMonoScriptTypeGeneric = -6,
    kMonoScriptTypeNoClass = -7
};

// Who asks for a cache: a runtime script asset, an editor script asset, or
// a component without a script asset. The player builds the same cache for
// all three.
enum InitScriptingCacheType : int32_t
{
    kInitScriptingCacheForRuntimeScript = 0,
    kInitScriptingCacheForEditorScript = 1,
    kInitScriptingCacheWithoutScript = 2
};

// The callback slots of a method table; entry kMethodSlotCount + k belongs
// to the message with message ID k.
enum MonoScriptMethodSlot
{
    kMethodUpdate = 0,
    kMethodLateUpdate = 1,
    kMethodFixedUpdate = 2,
    kMethodAwake = 3,
    kMethodInternalAwake = 4,
    kMethodStart = 5,
    kMethodMain = 6,
    kMethodOnRenderObject = 7,
    kMethodOnEnable = 8,
    kMethodOnDisable = 9,
    kMethodOnDisableInternal = 10,
    kMethodCoroutineStart = 11,
    kMethodCoroutineMain = 12,
    kMethodOnRenderImage = 13,
    kMethodOnDrawGizmos = 14,
    kMethodOnGUI = 15,
    kMethodOnValidate = 16,
    kMethodOnSerializeNetworkView = 17,
    kMethodOnNetworkInstantiate = 18,
    kMethodOnDestroy = 19,
    kMethodOnAudioFilterRead = 20,
    kMethodOnDidApplyAnimationProperties = 21,
    kMethodOnStateEnter = 22,
    kMethodOnStateMachineExit = 28,
    kMethodSlotCount = 29
};

// The per-class script cache: the class, its kind, its execution order and
// the method table in which every engine callback and every script message
// has one entry, filled once when the cache is made (a method that breaks
// its callback's rules is reported then and left out). Shared by every
// script asset, component and scriptable object of the class, counted by
// reference; the scripting manager's registry holds the reference made at
// creation. The class's serialization command queues hang on it.
//
// The count changes atomically (caches are made on the loading thread
// too); nothing else is locked. The method table never changes after
// creation, so readers need no lock.
class MonoScriptCache
{
public:
    // One reference more, and the cache is filed with the scripting
    // manager's registry (unless a cache of the key is filed already).
    void Retain() const;
    // One reference less. With references left the scripting manager is
    // told, which lets go of the registry's reference once it is the last;
    // the last reference deletes the cache.
    void Release() const;
    int RefCount() const { return Kavex::atomic_load_explicit(&refCount, Kavex::memory_order_acquire); }

    // The method of a callback slot or of 29 + a message ID; null when the
    // class does not implement it or its method was rejected, and for any
    // index past the table.
    ScriptingMethodPtr GetMethod(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < methods.size() ? methods[index] : ScriptingMethodPtr();
    }

    mutable volatile Kavex::atomic_word refCount;
    ScriptingClassPtr klass;
    dynamic_array<ScriptingMethodPtr> methods;
    MonoScriptType scriptType;
    // The bitwise complement of the class handle. Pointer-wide on 64-bit:
    // the complement of a truncated handle could name two classes.
    intptr_t key;
    bool isStateMachineBehaviour;
    bool sharedBetweenAnimators;
    int executionOrder;
    // Filled on the first transfer of an object of the class; deleted with
    // the cache.
    mutable CachedSerializationData* serializationData;

private:
    friend MonoScriptCache* CreateMonoScriptCache(const core::string&, ScriptingClassPtr, InitScriptingCacheType,
                                                  Object*, int);
    template<typename T>
    friend void delete_internal(T* p, const MemLabelId& label);
    MonoScriptCache(ScriptingClassPtr klass, int executionOrder);
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;
};

// The registry key of a class's cache.
inline intptr_t MonoScriptCacheKeyOf(ScriptingClassPtr klass)
{
    return ~reinterpret_cast<intptr_t>(klass);
}

// A new cache of the class with one reference (the registry's): classified,
// its method table built and checked (rejected methods are logged, tagged
// with obj's instance ID and the scripting manager's), the execution order
// defaulted from the class's attribute when 0, and the creation callbacks
// run. The name and the cache type are not used.
MonoScriptCache* CreateMonoScriptCache(const core::string& name, ScriptingClassPtr klass,
                                       InitScriptingCacheType cacheType, Object* obj, int executionOrder);
// The registered cache of the class, its execution order overwritten when
// `executionOrder` is not 0, or else a new cache; no reference is taken for
// the caller, who retains the result.
MonoScriptCache* FindOrCreateMonoScriptCache(ScriptingClassPtr klass, InitScriptingCacheType cacheType, Object* owner,
                                             int executionOrder);

// Checks a candidate method of a slot: the method to store, or null.
typedef ScriptingMethodPtr (*ValidateMethodCallback)(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* obj);
// Sets a slot's validation and method name (slot 0 to 28; the modules use
// 22 to 28). Start-up only.
void RegisterValidateMethodCallback(int slot, ValidateMethodCallback callback, const char* name);
// The function told the name of every remote-procedure-call method of a
// class when its cache is made; null by default.
void RegisterMonoRPC(void (*registerRPC)(const char* methodName));

// Whether the method takes exactly `count` parameters each accepting the
// expected class (or declared as System.Object); a mismatch is logged as a
// script error tagged with obj's instance ID and the manager's.
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr* expected,
                           unsigned int count, Object* obj, MonoManager& manager);
bool Check1MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr class1, Object* obj,
                            MonoManager& manager);
bool Check2MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr class1,
                            ScriptingClassPtr class2, Object* obj, MonoManager& manager);
bool Check3MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr class1,
                            ScriptingClassPtr class2, ScriptingClassPtr class3, Object* obj, MonoManager& manager);
bool Check4MethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, ScriptingClassPtr class1,
                            ScriptingClassPtr class2, ScriptingClassPtr class3, ScriptingClassPtr class4, Object* obj,
                            MonoManager& manager);
