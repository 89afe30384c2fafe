#include "Runtime/Profiler/Profiler.h"

static const char* const kProfilerGroupNames[kProfilerGroupCount] = {
    "Render",     "Scripts",  "GUI",     "Physics",   "Animation", "AI",     "Audio",     "Video",
    "Particles",  "Gi",       "Network", "Loading",   "Other",     "GC",     "VSync",     "Overhead",
    "PlayerLoop", "Director", "VR",      "NativeMem", "Internal",  "FileIO", "UI Layout", "UI Render"};

const char* GetProfilerGroupName(ProfilerGroup group)
{
    if (group < 0 || group >= kProfilerGroupCount)
        return "";
    return kProfilerGroupNames[group];
}
