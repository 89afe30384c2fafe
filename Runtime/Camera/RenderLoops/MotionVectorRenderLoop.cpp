#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

bool SupportsMotionVectors()
{
    return false;
}
