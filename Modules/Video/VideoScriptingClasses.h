#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the Video module that native code
// creates, tests against or calls back, from "KavexEngine.VideoModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct VideoScriptingClasses
{
    ScriptingMethodPtr
        invokeClockResyncOccurredCallback_Internal; // KavexEngine.Video.VideoPlayer.InvokeClockResyncOccurredCallback_Internal
    ScriptingMethodPtr
        invokeErrorReceivedCallback_Internal; // KavexEngine.Video.VideoPlayer.InvokeErrorReceivedCallback_Internal
    ScriptingMethodPtr
        invokeFrameDroppedCallback_Internal; // KavexEngine.Video.VideoPlayer.InvokeFrameDroppedCallback_Internal
    ScriptingMethodPtr
        invokeFrameReadyCallback_Internal; // KavexEngine.Video.VideoPlayer.InvokeFrameReadyCallback_Internal
    ScriptingMethodPtr
        invokeLoopPointReachedCallback_Internal; // KavexEngine.Video.VideoPlayer.InvokeLoopPointReachedCallback_Internal
    ScriptingMethodPtr
        invokePrepareCompletedCallback_Internal; // KavexEngine.Video.VideoPlayer.InvokePrepareCompletedCallback_Internal
    ScriptingMethodPtr
        invokeSeekCompletedCallback_Internal; // KavexEngine.Video.VideoPlayer.InvokeSeekCompletedCallback_Internal
    ScriptingMethodPtr invokeStartedCallback_Internal; // KavexEngine.Video.VideoPlayer.InvokeStartedCallback_Internal
};

extern const char* const kVideoModuleAssembly; // "KavexEngine.VideoModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<VideoScriptingClasses>* const kVideoScriptingClassEntries;
extern const size_t kVideoScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const VideoScriptingClasses& GetVideoScriptingClasses();
const VideoScriptingClasses* GetVideoScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeVideoScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupVideoScriptingClasses();
