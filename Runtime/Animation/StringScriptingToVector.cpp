#include "Runtime/Animation/StringScriptingToVector.h"

#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

void StringScriptingToVector(ScriptingArrayPtr array, std::vector<core::string>& out)
{
    const int count = scripting_array_length_safe(array);
    out.resize(count);
    for (int i = 0; i < count; ++i)
        out[i] = ICallString(*static_cast<ScriptingStringPtr*>(scripting_array_element_ptr(array, i, sizeof(void*))))
                     .ToUTF8();
}
