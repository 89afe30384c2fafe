#pragma once

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/vector_set.h"

class MonoScript;

// The script asset class is not in this build yet; its references are
// stored under its name all the same.
template<>
inline const char* PPtr<MonoScript>::GetTypeString()
{
    return "PPtr<MonoScript>";
}

// The registry of script assets, in its least form: the set of script
// assets the scripting manager stores as "m_Scripts". Main thread.
class MonoScriptManager
{
public:
    typedef vector_set<PPtr<MonoScript>, std::less<PPtr<MonoScript>>,
                       stl_allocator<PPtr<MonoScript>, kMemScriptManagerId>>
        Scripts;

    Scripts m_Scripts;
};
