#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

// The JSON script-object tests' classes (namespace KavexNativeTests.Json of
// the test scripts): one class with a field of every row kind, a nested
// serializable class and struct that count their serialization callbacks,
// and the classes the builder refuses.
struct ScriptObjectJSONClasses
{
    ScriptingClassPtr inner = nullptr;        // [Serializable] class Inner : ISerializationCallbackReceiver
    ScriptingClassPtr point = nullptr;        // [Serializable] struct Point { float x, y; }
    ScriptingClassPtr mode = nullptr;         // enum Mode : short
    ScriptingClassPtr bigMode = nullptr;      // enum BigMode : long
    ScriptingClassPtr sample = nullptr;       // every row kind
    ScriptingClassPtr empty = nullptr;        // [Serializable] class Empty {}
    ScriptingClassPtr chain = nullptr;        // [Serializable] class Chain { Chain next; int depth; }
    ScriptingClassPtr throwing = nullptr;     // OnAfterDeserialize / OnBeforeSerialize throw
    ScriptingClassPtr refused = nullptr;      // a 64-bit enum field and an int
    ScriptingClassPtr derivedInner = nullptr; // class DerivedInner : Inner { int extra; }
    ScriptingClassPtr counter = nullptr;      // [Serializable] struct Counter : ISerializationCallbackReceiver
    ScriptingClassPtr counterHolder =
        nullptr; // { byte first; Counter counter; Counter[] counters; DerivedInner derived; }
    ScriptingClassPtr engineObject = nullptr;        // KavexEngine.Object
    ScriptingClassPtr derivedEngineObject = nullptr; // a class deriving from it
    ScriptingClassPtr mover = nullptr;               // a MonoBehaviour with an int "speed"
};

// The classes, looked up once per process.
const ScriptObjectJSONClasses& GetScriptObjectJSONClasses();

// Field access by name, in an object or a struct held in an object.
template<class T>
T& ScriptField(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return *static_cast<T*>(scripting_field_address(object, field));
}

template<class T>
T& StructField(void* structData, ScriptingClassPtr klass, const char* name)
{
    return *static_cast<T*>(
        scripting_struct_field_address(structData, scripting_class_get_field_from_name(klass, name)));
}

template<class T>
T& ArrayElement(ScriptingArrayPtr array, int index)
{
    return *static_cast<T*>(scripting_array_element_ptr(array, index, sizeof(T)));
}

// Loads the classes and the JSON traits tables; releases the tables
// afterwards (after the engine objects are gone). Managed objects are left
// to the collector.
struct ScriptObjectJSONHeapScope
{
    ScriptObjectJSONHeapScope();
    ~ScriptObjectJSONHeapScope();
};

struct ScriptObjectJSONFixture : ScriptObjectJSONHeapScope, ObjectTestFixture
{
    const ScriptObjectJSONClasses& classes = GetScriptObjectJSONClasses();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();

    // A new Sample made by its constructor.
    ScriptingObjectPtr NewSample();
    // JsonUtility's writer, compact.
    core::string ToJson(ScriptingObjectPtr object, bool pretty = false, uint32_t flags = 0);
    // Overwrites from a copy of `json`; the error text (empty on success).
    core::string Overwrite(ScriptingObjectPtr object, const char* json, uint32_t flags = 0);
    ScriptingArrayPtr IntArray(std::initializer_list<int> values);
};
