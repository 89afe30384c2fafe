#pragma once

// Whether `address` lies inside an object the dynamic loader has mapped
// (the executable or a loaded shared library). An address of heap or stack
// memory, or one that was never mapped, gives false. Any thread.
bool IsAddressInLoadedSharedObject(const void* address);
