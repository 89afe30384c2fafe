#include <cstdint>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
// A layer outside 0 to 31 (negative ones too, compared unsigned) logs
// "Layer index out of bounds" and names nothing.
ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int layer)
{
    ThreadAndSerializationSafeCheck("LayerToName");
    const TagManager* tags = GetTagManager();
    return scripting_string_new(tags != nullptr ? tags->LayerToString(static_cast<uint32_t>(layer)) : core::string());
}

// Exact, case-sensitive; -1 for a name no layer has (null is the empty name).
int LayerMask_CUSTOM_NameToLayer(ScriptingStringPtr layerName)
{
    ThreadAndSerializationSafeCheck("NameToLayer");
    const TagManager* tags = GetTagManager();
    return tags != nullptr ? tags->StringToLayer(ICallString(layerName).ToUTF8()) : -1;
}
} // namespace

void ExportLayerMaskBindings()
{
    RegisterScriptingInternalCall("KavexEngine.LayerMask::LayerToName", &LayerMask_CUSTOM_LayerToName);
    RegisterScriptingInternalCall("KavexEngine.LayerMask::NameToLayer", &LayerMask_CUSTOM_NameToLayer);
}
