// libFuzzer target over the assembly image check: any bytes are judged
// without a fault, a read outside them or a sanitizer report; a refusal
// always says why in one line, and an intact verdict says nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Mono/AssemblyImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::string reason;
    const AssemblyImageFault fault = CheckAssemblyImage(data, size, reason);
    if ((fault == kAssemblyImageIntact) != reason.empty())
        abort();
    if (strchr(reason.c_str(), '\n') != nullptr || strchr(reason.c_str(), '\r') != nullptr)
        abort();
    return 0;
}
