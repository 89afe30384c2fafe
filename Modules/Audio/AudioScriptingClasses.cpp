#include "Modules/Audio/AudioScriptingClasses.h"

const char* const kAudioModuleAssembly = "KavexEngine.AudioModule.dll";

namespace
{
const ScriptingClassTableEntry<AudioScriptingClasses> kAudioEntries[] = {
    RequiredClassEntry("KavexEngine.Audio", "AudioClipPlayable", &AudioScriptingClasses::audioClipPlayable),
    RequiredClassEntry("KavexEngine.Audio", "AudioMixerPlayable", &AudioScriptingClasses::audioMixerPlayable),
    RequiredClassEntry("KavexEngine.Audio", "AudioPlayableOutput", &AudioScriptingClasses::audioPlayableOutput),
    RequiredMethodEntry("KavexEngine", "AudioClip", "InvokePCMReaderCallback_Internal",
                        &AudioScriptingClasses::invokePCMReaderCallback_Internal),
    RequiredMethodEntry("KavexEngine", "AudioClip", "InvokePCMSetPositionCallback_Internal",
                        &AudioScriptingClasses::invokePCMSetPositionCallback_Internal),
    RequiredMethodEntry("KavexEngine", "AudioSettings", "InvokeOnAudioConfigurationChanged",
                        &AudioScriptingClasses::invokeOnAudioConfigurationChanged),
    OptionalClassEntry("KavexEngine", "WebCamDevice", &AudioScriptingClasses::webCamDevice),
};
} // namespace

const ScriptingClassTableEntry<AudioScriptingClasses>* const kAudioScriptingClassEntries = kAudioEntries;
const size_t kAudioScriptingClassEntryCount = sizeof(kAudioEntries) / sizeof(kAudioEntries[0]);

namespace
{
ScriptingClassTable<AudioScriptingClasses>& GetAudioTable()
{
    static ScriptingClassTable<AudioScriptingClasses> table;
    return table;
}
} // namespace

void InitializeAudioScriptingClasses()
{
    InitializeScriptingClassTable(GetAudioTable(), kAudioModuleAssembly, kAudioScriptingClassEntries,
                                  kAudioScriptingClassEntryCount);
}

void CleanupAudioScriptingClasses()
{
    CleanupScriptingClassTable(GetAudioTable());
}

const AudioScriptingClasses& GetAudioScriptingClasses()
{
    return GetScriptingClassTable(GetAudioTable(), InitializeAudioScriptingClasses, CleanupAudioScriptingClasses);
}

const AudioScriptingClasses* GetAudioScriptingClassesPtr()
{
    return &GetAudioScriptingClasses();
}
