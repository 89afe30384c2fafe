#pragma once

#include "Runtime/Scripting/ScriptingClass.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class Object;
namespace Kavex
{
class Type;
}

// A managed System.Type instance, as script calls hand it over.
struct ScriptingSystemTypeObject;
typedef ScriptingSystemTypeObject* ScriptingSystemTypeObjectPtr;

// What native code asks of the scripting host about classes and wrappers.
// No scripting runtime is linked yet: the class and wrapper queries of
// native types answer null; the class model itself is ScriptingRuntime.h.

// The script class a System.Type instance describes; null without a runtime.
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr type);
// True when `klass` is `parent` or derives from it; false when either is
// null (ScriptingRuntime.cpp).
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent);
// The class of a managed object; null for null.
ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object);

namespace Scripting
{
// The script class that represents a native type; null without a runtime.
ScriptingClassPtr TypeToScriptingType(const Kavex::Type* type);
// The object's managed wrapper; null without a runtime.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
} // namespace Scripting
