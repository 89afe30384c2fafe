#include "Runtime/Misc/SystemInfo.h"

#include <cstdio>
#include <sched.h>
#include <unistd.h>
#include <cstring>
#include <sys/utsname.h>

#include "Runtime/Core/Containers/String.h"

namespace systeminfo
{
core::string GetOperatingSystem()
{
    utsname name;
    if (uname(&name) != 0)
        return core::string("Linux");
    core::string text(name.sysname);
    text += " ";
    text += name.release;
    return text;
}

core::string GetDeviceModel()
{
    char model[256] = "";
    FILE* file = fopen("/sys/devices/virtual/dmi/id/product_name", "r");
    if (file != nullptr)
    {
        if (fgets(model, sizeof(model), file) == nullptr)
            model[0] = '\0';
        fclose(file);
        model[strcspn(model, "\r\n")] = '\0';
    }
    if (model[0] != '\0')
        return core::string(model);
    utsname name;
    return core::string(uname(&name) == 0 ? name.machine : "");
}

core::string GetDeviceName()
{
    utsname name;
    return core::string(uname(&name) == 0 ? name.nodename : "");
}

int GetProcessorCount()
{
    // The processors of the affinity mask, so that a container limited to
    // some of the machine's processors counts only those.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
} // namespace systeminfo
