#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"

// The Metal program of a Metal-family type from its serialized bytes (a
// 32-bit offset word, then the data). Null when the bytes are too short to
// hold the offset word. Our Metal layer compiles no shaders, so a program
// that is made stays not supported.
GpuProgram* CreateMetalShaderTrexel(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source);
