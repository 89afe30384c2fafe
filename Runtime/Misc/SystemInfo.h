#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// Facts about the machine and the system the player runs on. Every call
// asks the system afresh and may be made on any thread.
namespace systeminfo
{
// The system's name and release, e.g. "Linux <kernel release>".
core::string GetOperatingSystem();
// The hardware model the firmware names, else the machine architecture.
core::string GetDeviceModel();
// The machine's host name.
core::string GetDeviceName();
// Processors this process may run on; at least 1.
int GetProcessorCount();
} // namespace systeminfo
