#include "Runtime/Misc/ScriptingStringToProperty.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/UTF16String.h"

int ScriptingStringToProperty(const ICallString& name)
{
    if (name.IsNull())
        return -1;

    Trexel::FastPropertyName property;
    property.index = -1;
    const int count = name.Utf16CodeUnits();
    char ascii[256];
    if (count <= 255 && FastTestAndConvertUtf16ToAscii(ascii, name.GetRawCharBuffer(), count))
    {
        ascii[count] = '\0';
        property.Init(ascii);
        return property.index;
    }
    // The scripting runtime's own conversion once it runs here.
    const core::string utf8 = name.ToUTF8();
    property.Init(utf8.c_str());
    return property.index;
}
