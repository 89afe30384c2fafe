#pragma once

#include <iosfwd>

#include "Runtime/Scripting/MonoTypes.h"

// The handles through which engine code names scripting concepts (classes,
// methods, fields, objects, arrays) without speaking the runtime's embedding
// interface. Each holds one runtime pointer, null meaning none; they are
// passed by value and compared by identity. The functions over them are the
// scripting_ family (Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h).

class Object;
namespace Kavex
{
class Type;
}

typedef MonoObject* ScriptingObjectPtr;
typedef MonoString* ScriptingStringPtr;
typedef MonoArray* ScriptingArrayPtr;
typedef MonoException* ScriptingExceptionPtr;
typedef MonoReflectionType* ScriptingSystemTypeObjectPtr;
typedef MonoClass* ScriptingClassPtr;
typedef MonoClassField* ScriptingFieldPtr;
typedef MonoType* ScriptingTypePtr;
typedef MonoImage* ScriptingImagePtr;
typedef MonoDomain* ScriptingDomainPtr;
typedef MonoThread* ScriptingThreadPtr;

// The handles are one pointer; these reinterpret it as another handle.
inline ScriptingObjectPtr ToScriptingObject(ScriptingStringPtr string)
{
    return reinterpret_cast<ScriptingObjectPtr>(string);
}
inline ScriptingObjectPtr ToScriptingObject(ScriptingArrayPtr array)
{
    return reinterpret_cast<ScriptingObjectPtr>(array);
}
inline ScriptingObjectPtr ToScriptingObject(ScriptingExceptionPtr exception)
{
    return reinterpret_cast<ScriptingObjectPtr>(exception);
}
inline ScriptingObjectPtr ToScriptingObject(ScriptingSystemTypeObjectPtr type)
{
    return reinterpret_cast<ScriptingObjectPtr>(type);
}
inline ScriptingStringPtr ToScriptingString(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptingStringPtr>(object);
}
inline ScriptingArrayPtr ToScriptingArray(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptingArrayPtr>(object);
}
inline ScriptingExceptionPtr ToScriptingException(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptingExceptionPtr>(object);
}
inline ScriptingSystemTypeObjectPtr ToScriptingSystemTypeObject(ScriptingObjectPtr object)
{
    return reinterpret_cast<ScriptingSystemTypeObjectPtr>(object);
}

namespace Scripting
{
// The null object of a class (and of a class with a message, for the
// places that name why there is none): this runtime has one null for all.
inline ScriptingObjectPtr ScriptingObjectNULL(ScriptingClassPtr)
{
    return nullptr;
}
inline ScriptingObjectPtr ScriptingObjectNULL(ScriptingClassPtr, ScriptingStringPtr)
{
    return nullptr;
}
} // namespace Scripting

// Writes the object's address, as a pointer is written.
std::ostream& operator<<(std::ostream& stream, ScriptingObjectPtr object);

// A method, with whether it takes a `this` argument (read from its signature
// when the handle is made, so that asking costs no runtime call).
struct ScriptingMethodPtr
{
    MonoMethod* method = nullptr;
    bool isInstance = false;

    ScriptingMethodPtr() = default;
    ScriptingMethodPtr(decltype(nullptr)) {}
    ScriptingMethodPtr(MonoMethod* m, bool instance) : method(m), isInstance(instance) {}

    bool IsNull() const { return method == nullptr; }
    explicit operator bool() const { return method != nullptr; }
    bool operator==(const ScriptingMethodPtr& other) const { return method == other.method; }
    bool operator!=(const ScriptingMethodPtr& other) const { return method != other.method; }
    bool operator==(decltype(nullptr)) const { return method == nullptr; }
    bool operator!=(decltype(nullptr)) const { return method != nullptr; }
};

// The filter of a method search (bits).
namespace ScriptingMethodFiltering
{
enum MethodSearchFilter
{
    kNoFilter = 0,
    kInstanceMethodsOnly = 1,      // static methods do not match
    kStaticMethodsOnly = 2,        // instance methods do not match
    kParameterlessMethodsOnly = 4, // methods with parameters do not match
    kThisClassOnly = 8             // base classes are not searched
};

// Whether a candidate's signature must be examined at all (bits 1, 2, 4).
inline bool FilterOnSignature(int filter)
{
    return (filter & (kInstanceMethodsOnly | kStaticMethodsOnly | kParameterlessMethodsOnly)) != 0;
}
// Whether a method of that kind and parameter count passes the filter.
inline bool MethodDescriptionMatchesSearchFilter(int filter, bool isInstance, int parameterCount)
{
    if ((filter & kStaticMethodsOnly) != 0 && isInstance)
        return false;
    if ((filter & kInstanceMethodsOnly) != 0 && !isInstance)
        return false;
    return parameterCount <= 0 || (filter & kParameterlessMethodsOnly) == 0;
}
} // namespace ScriptingMethodFiltering

// The managed wrapper of an engine object holds the native object's pointer
// in its first field, right after the two-pointer object header.
enum : unsigned
{
    kScriptingObjectHeaderSize = 2 * sizeof(void*),
    kScriptingWrapperCachedPtrOffset = kScriptingObjectHeaderSize
};

namespace Scripting
{
// Stores the native object in the managed wrapper; null marks the wrapper
// as destroyed. A null wrapper is ignored.
inline void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object)
{
    if (wrapper != nullptr)
        *reinterpret_cast<Object**>(reinterpret_cast<char*>(wrapper) + kScriptingWrapperCachedPtrOffset) = object;
}
// The native object a wrapper holds; null for a null wrapper.
inline Object* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return *reinterpret_cast<Object**>(reinterpret_cast<char*>(wrapper) + kScriptingWrapperCachedPtrOffset);
}
} // namespace Scripting
