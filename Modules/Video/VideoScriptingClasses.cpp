#include "Modules/Video/VideoScriptingClasses.h"

const char* const kVideoModuleAssembly = "KavexEngine.VideoModule.dll";

namespace
{
const ScriptingClassTableEntry<VideoScriptingClasses> kVideoEntries[] = {
    RequiredMethodEntry("KavexEngine.Video", "VideoPlayer", "InvokeClockResyncOccurredCallback_Internal",
                        &VideoScriptingClasses::invokeClockResyncOccurredCallback_Internal),
    RequiredMethodEntry("KavexEngine.Video", "VideoPlayer", "InvokeErrorReceivedCallback_Internal",
                        &VideoScriptingClasses::invokeErrorReceivedCallback_Internal),
    RequiredMethodEntry("KavexEngine.Video", "VideoPlayer", "InvokeFrameDroppedCallback_Internal",
                        &VideoScriptingClasses::invokeFrameDroppedCallback_Internal),
    RequiredMethodEntry("KavexEngine.Video", "VideoPlayer", "InvokeFrameReadyCallback_Internal",
                        &VideoScriptingClasses::invokeFrameReadyCallback_Internal),
    RequiredMethodEntry("KavexEngine.Video", "VideoPlayer", "InvokeLoopPointReachedCallback_Internal",
                        &VideoScriptingClasses::invokeLoopPointReachedCallback_Internal),
    RequiredMethodEntry("KavexEngine.Video", "VideoPlayer", "InvokePrepareCompletedCallback_Internal",
                        &VideoScriptingClasses::invokePrepareCompletedCallback_Internal),
    RequiredMethodEntry("KavexEngine.Video", "VideoPlayer", "InvokeSeekCompletedCallback_Internal",
                        &VideoScriptingClasses::invokeSeekCompletedCallback_Internal),
    RequiredMethodEntry("KavexEngine.Video", "VideoPlayer", "InvokeStartedCallback_Internal",
                        &VideoScriptingClasses::invokeStartedCallback_Internal),
};
} // namespace

const ScriptingClassTableEntry<VideoScriptingClasses>* const kVideoScriptingClassEntries = kVideoEntries;
const size_t kVideoScriptingClassEntryCount = sizeof(kVideoEntries) / sizeof(kVideoEntries[0]);

namespace
{
ScriptingClassTable<VideoScriptingClasses>& GetVideoTable()
{
    static ScriptingClassTable<VideoScriptingClasses> table;
    return table;
}
} // namespace

void InitializeVideoScriptingClasses()
{
    InitializeScriptingClassTable(GetVideoTable(), kVideoModuleAssembly, kVideoScriptingClassEntries,
                                  kVideoScriptingClassEntryCount);
}

void CleanupVideoScriptingClasses()
{
    CleanupScriptingClassTable(GetVideoTable());
}

const VideoScriptingClasses& GetVideoScriptingClasses()
{
    return GetScriptingClassTable(GetVideoTable(), InitializeVideoScriptingClasses, CleanupVideoScriptingClasses);
}

const VideoScriptingClasses* GetVideoScriptingClassesPtr()
{
    return &GetVideoScriptingClasses();
}
