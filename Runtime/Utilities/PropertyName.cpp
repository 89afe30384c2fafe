#include "Runtime/Utilities/PropertyName.h"

#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
PropertyName FromCRC(uint32_t crc)
{
    PropertyName name;
    name.id = static_cast<int32_t>(CRCDone(crc));
    return name;
}
} // namespace

core::string PropertyName::ToString() const
{
    return Format("UNKNOWN:%i", id);
}

PropertyName PropertyNameFromString(const char* name)
{
    if (name == nullptr)
        return PropertyName();
    return FromCRC(CRCFeed(CRCBegin(), reinterpret_cast<const uint8_t*>(name), strlen(name)));
}

PropertyName PropertyNameFromString(const ICallString& name)
{
    if (name.IsNull())
        return PropertyName();
    const UTF16* units = name.GetRawCharBuffer();
    const int count = name.Utf16CodeUnits();

    // The low bytes go through a small buffer, one chunk at a time; the
    // first unit of 128 or more sends the whole name through UTF-8.
    uint32_t crc = CRCBegin();
    char chunk[256];
    for (int done = 0; done < count;)
    {
        const int n = count - done < static_cast<int>(sizeof(chunk)) ? count - done : static_cast<int>(sizeof(chunk));
        if (!FastTestAndConvertUtf16ToAscii(chunk, units + done, n))
        {
            // Every byte of the UTF-8 form, a zero byte inside included, as
            // on the ASCII path.
            const core::string utf8 = name.ToUTF8();
            return FromCRC(CRCFeed(CRCBegin(), reinterpret_cast<const uint8_t*>(utf8.c_str()), utf8.size()));
        }
        crc = CRCFeed(crc, reinterpret_cast<const uint8_t*>(chunk), static_cast<size_t>(n));
        done += n;
    }
    return FromCRC(crc);
}
