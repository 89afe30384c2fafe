#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Resizes `out` to the managed string array's length (0 for a null array)
// and sets each element to the UTF-8 text of the string at the same index
// (a null element gives the empty text). Main thread, inside an internal
// call that was handed the array.
void StringScriptingToVector(ScriptingArrayPtr array, std::vector<core::string>& out);
