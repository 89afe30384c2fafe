#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

namespace systeminfo
{
// "Linux <kernel release>".
core::string GetOperatingSystem();
// The hardware model the firmware names, else the machine architecture.
core::string GetDeviceModel();
// The machine's host name.
core::string GetDeviceName();
// Processors this process may run on; at least 1.
int GetProcessorCount();
} // namespace systeminfo
