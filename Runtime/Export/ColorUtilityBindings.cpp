#include "Runtime/Core/Containers/String.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingString.h"

namespace
{
// The colour is written whatever the answer: a refused text leaves opaque
// white there.
unsigned char ColorUtility_CUSTOM_DoTryParseHtmlColor(ScriptingStringPtr htmlString, ColorRGBA32* color)
{
    ThreadAndSerializationSafeCheck("DoTryParseHtmlColor");
    const core::string text = ICallString(htmlString).ToUTF8();
    ColorRGBA32 parsed;
    const bool accepted = TryParseHtmlColor(text, parsed);
    *color = parsed;
    return accepted ? 1 : 0;
}
} // namespace

void ExportColorUtilityBindings()
{
    RegisterScriptingInternalCall("KavexEngine.ColorUtility::DoTryParseHtmlColor",
                                  &ColorUtility_CUSTOM_DoTryParseHtmlColor);
}
