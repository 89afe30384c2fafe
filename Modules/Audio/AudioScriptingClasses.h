#pragma once

#include <cstddef>

#include "Runtime/Scripting/CommonScriptingClasses.h"

// The script classes and methods of the Audio module that native code
// creates, tests against or calls back, from "KavexEngine.AudioModule.dll"; built
// like the core table (GetCoreScriptingClasses), fields in table order.
// Main thread.
struct AudioScriptingClasses
{
    ScriptingClassPtr audioClipPlayable = nullptr;       // KavexEngine.Audio.AudioClipPlayable
    ScriptingClassPtr audioMixerPlayable = nullptr;      // KavexEngine.Audio.AudioMixerPlayable
    ScriptingClassPtr audioPlayableOutput = nullptr;     // KavexEngine.Audio.AudioPlayableOutput
    ScriptingMethodPtr invokePCMReaderCallback_Internal; // KavexEngine.AudioClip.InvokePCMReaderCallback_Internal
    ScriptingMethodPtr
        invokePCMSetPositionCallback_Internal;            // KavexEngine.AudioClip.InvokePCMSetPositionCallback_Internal
    ScriptingMethodPtr invokeOnAudioConfigurationChanged; // KavexEngine.AudioSettings.InvokeOnAudioConfigurationChanged
    ScriptingClassPtr webCamDevice = nullptr;             // KavexEngine.WebCamDevice (optional)
};

extern const char* const kAudioModuleAssembly; // "KavexEngine.AudioModule.dll"
// The table's look-ups, in order (null when it has none).
extern const ScriptingClassTableEntry<AudioScriptingClasses>* const kAudioScriptingClassEntries;
extern const size_t kAudioScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const AudioScriptingClasses& GetAudioScriptingClasses();
const AudioScriptingClasses* GetAudioScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeAudioScriptingClasses();
// Empties the record; the next fetch or rebuild looks it up again.
void CleanupAudioScriptingClasses();
