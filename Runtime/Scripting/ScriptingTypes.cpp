#include "Runtime/Scripting/ScriptingTypes.h"

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr)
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
