#include "Runtime/Shaders/ShaderPassContext.h"

ShaderPassContext* g_SharedPassContext = nullptr;

void ShaderPassContextInitialize(bool graphicsJobs)
{
    if (g_SharedPassContext == nullptr)
        g_SharedPassContext = new ShaderPassContext();
    g_SharedPassContext->graphicsJobs = graphicsJobs;
}
