// libFuzzer target over the boot.config reader: any bytes read into a
// table without fault, and what the table holds is what the text form can
// say: keys without separators or line breaks, values without line breaks,
// every key found again by its own name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Bootstrap/BootConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    BootConfig::Data table(kMemBootstrap);
    // The first bytes up to a NUL are the text; what follows is the
    // command line, one argument per NUL-separated piece.
    const char* arguments[8];
    size_t count = 0;
    for (size_t at = text.find('\0'); at != std::string::npos && count < 8; at = text.find('\0', at + 1))
        arguments[count++] = text.c_str() + at + 1;
    table.InitFromString(text.c_str(), arguments, count);

    for (size_t k = 0; k < table.GetKeyCount(); ++k)
    {
        const char* key = table.GetKey(k);
        if (!table.HasKey(key))
            abort();
        for (size_t v = 0; v < table.GetValueCount(key); ++v)
            if (strpbrk(table.GetValue(key, v), "\n\r\v\f") != nullptr && count == 0)
                abort();
        if (count == 0 && strpbrk(key, "=\n\r\v\f") != nullptr)
            abort();
    }
    return 0;
}
