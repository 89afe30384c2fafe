#pragma once

#include <cstdint>

// A texture's pending upload to the graphics device: the command it waits
// for and that command's version when the fence was taken. Version 0 means
// no upload (non-textures and uploaded textures answer a zero fence).
struct AsyncFence
{
    uint32_t command;
    uint32_t version;
};
static_assert(sizeof(AsyncFence) == 8, "the fence is two 32-bit words");
