#include "Runtime/Scripting/ScriptingString.h"

#include <ostream>

#include "External/Unicode/UTF8.h"
#include "Runtime/Core/Containers/String.h"

core::string ICallString::ToUTF8() const
{
    core::string utf8;
    const int units = Utf16CodeUnits();
    if (units > 0)
        ConvertUTF16toUTF8(GetRawCharBuffer(), units, utf8);
    return utf8;
}

std::ostream& operator<<(std::ostream& stream, ScriptingObjectPtr object)
{
    return stream << static_cast<const void*>(object);
}
