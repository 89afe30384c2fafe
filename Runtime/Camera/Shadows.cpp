#include "Runtime/Camera/Shadows.h"

bool CheckPlatformSupportsShadows()
{
    return false;
}
