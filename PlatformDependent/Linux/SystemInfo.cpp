#include "PlatformDependent/Linux/SystemInfo.h"

#include <cstdio>
#include <cstring>
#include <sys/utsname.h>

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
} // namespace systeminfo
