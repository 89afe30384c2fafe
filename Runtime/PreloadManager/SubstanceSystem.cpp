#include "Runtime/PreloadManager/SubstanceSystem.h"

namespace
{
SubstanceSystem* s_SubstanceSystem = nullptr;
}

SubstanceSystem* GetSubstanceSystemPtr()
{
    return s_SubstanceSystem;
}

SubstanceSystem* SetSubstanceSystemPtr(SubstanceSystem* system)
{
    SubstanceSystem* previous = s_SubstanceSystem;
    s_SubstanceSystem = system;
    return previous;
}
