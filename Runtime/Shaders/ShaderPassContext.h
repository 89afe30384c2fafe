#pragma once

#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// The state a shader pass is applied with: the enabled keywords, the
// property sheet searched after the material's, and whether rendering runs
// as graphics jobs. Main thread.
struct ShaderPassContext
{
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    bool graphicsJobs = false;
};

// The process-wide pass context: the global keywords and shader properties.
// Null until ShaderPassContextInitialize; lives to the end of the process.
extern ShaderPassContext* g_SharedPassContext;

// Creates the shared context once (later calls only update the flag) with
// the player's graphics-jobs setting, which the player core passes in.
void ShaderPassContextInitialize(bool graphicsJobs);
