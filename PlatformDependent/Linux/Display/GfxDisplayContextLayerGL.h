#pragma once

#include "Runtime/GfxDevice/opengles/GfxDisplayContextLayer.h"

// The context layer over the shell's GL contexts (EGL): the one secondary
// displays use unless another is installed.
GfxDisplayContextLayer& GetGLDisplayContextLayer();
