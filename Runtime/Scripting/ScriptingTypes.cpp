#include "Runtime/Scripting/ScriptingTypes.h"

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr)
{
    return nullptr;
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return klass != nullptr && klass == parent;
}

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr)
{
    return nullptr;
}

namespace Scripting
{
ScriptingClassPtr TypeToScriptingType(const Kavex::Type*)
{
    return nullptr;
}

ScriptingObjectPtr ScriptingWrapperFor(Object*)
{
    return nullptr;
}
} // namespace Scripting
