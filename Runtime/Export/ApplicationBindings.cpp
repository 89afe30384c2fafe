#include "Runtime/Export/ApplicationBindings.h"

#include <csignal>
#include <cstdlib>
#include <vector>

#include "PlatformDependent/Linux/AdvertisingIdentifier.h"
#include "PlatformDependent/Linux/ApplicationInfo.h"
#include "Runtime/Animation/StringScriptingToVector.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Baselib/BuildInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/OpenWithDefaultApp.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/InternetReachability.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/KavexGUID.h"

namespace
{
// The two web-player platform codes; this player is neither.
const int kRuntimePlatformWebPlayerCodes[] = {3, 5};

enum ForceCrashMode
{
    kForceCrashAccessViolation = 0,
    kForceCrashFatalError = 1,
    kForceCrashAbort = 2
};

// The flags of the fatal error ForceCrash logs: error, fatal, crash.
const LogMessageFlags kForceCrashFatalErrorFlags = static_cast<LogMessageFlags>(32785);

int ApplicationBuildSceneCount()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetSceneCount() : 0;
}

// The answer to an authorization request: this player grants every mode,
// so the operation is complete at once.
class UserAuthorizationManagerFakeOperation : public AsyncOperation
{
public:
    UserAuthorizationManagerFakeOperation() : AsyncOperation(kMemDefault) {}
    bool IsDone() override { return true; }
    float GetProgress() override { return 0.0f; }
};

ScriptingClassPtr ApplicationScriptClass()
{
    ScriptingClassPtr object = GetCoreScriptingClasses().object;
    return object != nullptr
               ? scripting_class_from_name(scripting_class_get_image(object), "KavexEngine", "Application")
               : nullptr;
}
} // namespace

ScriptingArrayPtr StringVectorToScripting(const std::vector<core::string>& strings)
{
    ScriptingArrayPtr array =
        scripting_array_new(GetCommonScriptingClasses().string, sizeof(ScriptingStringPtr), strings.size());
    for (size_t i = 0; i < strings.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(
            array, static_cast<int>(i),
            scripting_string_new(strings[i].c_str(), static_cast<unsigned>(strings[i].size())));
    return array;
}

void LogCallbackImplementation(const DebugStringToFileData& data, LogType type, bool isMainThread)
{
    if (GetMonoManagerPtr() == nullptr || !scripting_thread_is_attached())
        return;
    ScriptingClassPtr application = ApplicationScriptClass();
    if (application == nullptr)
        return;
    ScriptingInvocation invocation(application, "CallLogCallback");
    invocation.logException = false;
    invocation.AddString(data.message);
    invocation.AddString(data.strippedStackTrace);
    invocation.AddInt(type);
    invocation.AddBoolean(isMainThread);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void WeakListenerBindings_CUSTOM_InvokeCallbacks(ScriptingObjectPtr target, int gcHandle, ScriptingArrayPtr arguments)
{
    ThreadAndSerializationSafeCheck("InvokeCallbacks");
    if (target == nullptr)
        return;
    ScriptingArrayPtr methods = reinterpret_cast<ScriptingArrayPtr>(mono_gchandle_get_target(gcHandle));
    const int count = scripting_array_length_safe(methods);
    for (int i = 0; i < count; ++i)
    {
        MonoMethod* method = *static_cast<MonoMethod**>(scripting_array_element_ptr(methods, i, sizeof(void*)));
        MonoObject* exception = nullptr;
        mono_runtime_invoke_array(method, target, arguments, &exception);
        if (exception != nullptr)
            Scripting::LogException(reinterpret_cast<MonoException*>(exception), 0, "Error Invoking KavexEvent");
    }
}

void Application_CUSTOM_Quit()
{
    ThreadAndSerializationSafeCheck("Quit");
    if (InputManager* input = GetInputManagerPtr())
        input->RequestQuit();
}

void Application_CUSTOM_CancelQuit()
{
    ThreadAndSerializationSafeCheck("CancelQuit");
    if (InputManager* input = GetInputManagerPtr())
        input->CancelQuit();
}

void Application_CUSTOM_Unload()
{
    ThreadAndSerializationSafeCheck("Unload");
    DebugStringToFile("Application.Unload is only supported on iOS, Android and Windows Store apps.", 0, __FILE__,
                      __LINE__, kLogFlagScriptingWarning);
}

bool Application_Get_Custom_PropIsLoadingLevel()
{
    ThreadAndSerializationSafeCheck("get_isLoadingLevel");
    return GetPreloadManager().IsLoadingOrQueued();
}

float Application_CUSTOM_GetStreamProgressForLevelByName(ScriptingStringPtr)
{
    ThreadAndSerializationSafeCheck("GetStreamProgressForLevelByName");
    return 1.0f;
}

float Application_CUSTOM_GetStreamProgressForLevel(int levelIndex)
{
    ThreadAndSerializationSafeCheck("GetStreamProgressForLevel");
    return levelIndex >= 0 && levelIndex < ApplicationBuildSceneCount() ? 1.0f : 0.0f;
}

int Application_Get_Custom_PropStreamedBytes()
{
    ThreadAndSerializationSafeCheck("get_streamedBytes");
    return 0;
}

bool Application_CUSTOM_CanStreamedLevelBeLoadedByName(ScriptingStringPtr levelName)
{
    ThreadAndSerializationSafeCheck("CanStreamedLevelBeLoadedByName");
    const core::string name = ICallString(levelName).ToUTF8();
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && settings->GetSceneIndex(name) != -1)
        return true;
    RuntimeSceneManager* scenes = GetSceneManager();
    core::string scenePath, levelPath;
    return scenes != nullptr && scenes->GetHasLateBoundSceneFromAssetBundle(name, scenePath, levelPath);
}

bool Application_CUSTOM_CanStreamedLevelBeLoaded(int levelIndex)
{
    ThreadAndSerializationSafeCheck("CanStreamedLevelBeLoaded");
    return levelIndex >= 0 && levelIndex < ApplicationBuildSceneCount();
}

bool Application_Get_Custom_PropIsPlaying()
{
    ThreadAndSerializationSafeCheck("get_isPlaying");
    return IsWorldPlaying();
}

bool Application_Get_Custom_PropIsFocused()
{
    ThreadAndSerializationSafeCheck("get_isFocused");
    return IsPlayerFocused();
}

bool Application_Get_Custom_PropIsEditor()
{
    ThreadAndSerializationSafeCheck("get_isEditor");
    return false;
}

bool Application_Get_Custom_PropIsWebPlayer()
{
    ThreadAndSerializationSafeCheck("get_isWebPlayer");
    const int platform = systeminfo::GetRuntimePlatform();
    for (int code : kRuntimePlatformWebPlayerCodes)
        if (platform == code)
            return true;
    return false;
}

int Application_Get_Custom_PropPlatform()
{
    return systeminfo::GetRuntimePlatform();
}

ScriptingArrayPtr Application_CUSTOM_GetBuildTags()
{
    ThreadAndSerializationSafeCheck("GetBuildTags");
    BuildSettings* settings = GetBuildSettingsPtr();
    return StringVectorToScripting(settings != nullptr ? settings->buildTags : std::vector<core::string>());
}

void Application_CUSTOM_SetBuildTags(ScriptingArrayPtr buildTags)
{
    ThreadAndSerializationSafeCheck("SetBuildTags");
    std::vector<core::string> tags;
    StringScriptingToVector(buildTags, tags);
    if (BuildSettings* settings = GetBuildSettingsPtr())
        settings->buildTags = tags;
}

ScriptingStringPtr Application_Get_Custom_PropBuildGUID()
{
    ThreadAndSerializationSafeCheck("get_buildGUID");
    BuildSettings* settings = GetBuildSettingsPtr();
    return scripting_string_new(GUIDToString(settings != nullptr ? settings->buildGUID : KavexGUID()));
}

bool Application_Get_Custom_PropRunInBackground()
{
    ThreadAndSerializationSafeCheck("get_runInBackground");
    return GetPlayerSettingsRunInBackground();
}

void Application_Set_Custom_PropRunInBackground(unsigned char value)
{
    ThreadAndSerializationSafeCheck("set_runInBackground");
    SetPlayerSettingsRunInBackground(Bindings::FromScriptBool(value));
}

bool Application_Get_Custom_PropIsBatchmode()
{
    ThreadAndSerializationSafeCheck("get_isBatchmode");
    return IsBatchmode();
}

bool Application_Get_Custom_PropIsTestRun()
{
    ThreadAndSerializationSafeCheck("get_isTestRun");
    return IsTestRun();
}

bool Application_Get_Custom_PropIsHumanControllingUs()
{
    ThreadAndSerializationSafeCheck("get_isHumanControllingUs");
    return IsHumanControllingUs();
}

bool Application_CUSTOM_HasARGV(ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("HasARGV");
    return HasARGV(ICallString(name).ToUTF8());
}

ScriptingStringPtr Application_CUSTOM_GetValueForARGV(ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("GetValueForARGV");
    const core::string option = ICallString(name).ToUTF8();
    if (HasARGV(option))
    {
        const std::vector<core::string> values = GetValuesForARGV(option);
        if (!values.empty())
            return scripting_string_new(values[0]);
    }
    return scripting_string_new("");
}

void Application_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    ThreadAndSerializationSafeCheck("DontDestroyOnLoad");
    Object* object = Bindings::GetObjectArgument<Object>(target);
    RuntimeSceneManager* scenes = GetSceneManager();
    if (object != nullptr && scenes != nullptr)
        scenes->DontDestroyOnLoad(*object);
}

ScriptingStringPtr Application_Get_Custom_PropDataPath()
{
    ThreadAndSerializationSafeCheck("get_dataPath");
    return scripting_string_new(GetAppDataPath());
}

ScriptingStringPtr Application_Get_Custom_PropStreamingAssetsPath()
{
    ThreadAndSerializationSafeCheck("get_streamingAssetsPath");
    return scripting_string_new(GetStreamingAssetsPath());
}

ScriptingStringPtr Application_Get_Custom_PropPersistentDataPath()
{
    ThreadAndSerializationSafeCheck("get_persistentDataPath");
    return scripting_string_new(GetPersistentDataPathApplicationSpecific());
}

ScriptingStringPtr Application_Get_Custom_PropTemporaryCachePath()
{
    ThreadAndSerializationSafeCheck("get_temporaryCachePath");
    return scripting_string_new(GetTemporaryCachePathApplicationSpecific());
}

// Nothing in this player fills the two run-time texts of a web page.
ScriptingStringPtr Application_Get_Custom_PropSrcValue()
{
    ThreadAndSerializationSafeCheck("get_srcValue");
    return scripting_string_new("");
}

ScriptingStringPtr Application_Get_Custom_PropAbsoluteURL()
{
    ThreadAndSerializationSafeCheck("get_absoluteURL");
    return scripting_string_new("");
}

void Application_CUSTOM_Internal_ExternalCall(ScriptingStringPtr script)
{
    ThreadAndSerializationSafeCheck("Internal_ExternalCall");
    const core::string text = "External Call: " + ICallString(script).ToUTF8();
    DebugStringToFile(text, 0, __FILE__, __LINE__, kLogFlagLog);
}

ScriptingStringPtr Application_Get_Custom_PropKavexVersion()
{
    ThreadAndSerializationSafeCheck("get_kavexVersion");
    return scripting_string_new(GetKavexBuildFullVersion());
}

ScriptingStringPtr Application_Get_Custom_PropVersion()
{
    ThreadAndSerializationSafeCheck("get_version");
    return scripting_string_new(GetApplicationInfo()->GetVersion());
}

ScriptingStringPtr Application_Get_Custom_PropInstallerName()
{
    ThreadAndSerializationSafeCheck("get_installerName");
    return scripting_string_new(GetApplicationInfo()->GetInstallerName());
}

ScriptingStringPtr Application_Get_Custom_PropIdentifier()
{
    ThreadAndSerializationSafeCheck("get_identifier");
    return scripting_string_new(GetApplicationInfo()->GetApplicationIdentifier());
}

int Application_Get_Custom_PropInstallMode()
{
    ThreadAndSerializationSafeCheck("get_installMode");
    return GetApplicationInfo()->GetInstallMode();
}

int Application_Get_Custom_PropSandboxType()
{
    ThreadAndSerializationSafeCheck("get_sandboxType");
    return GetApplicationInfo()->GetSandboxType();
}

ScriptingStringPtr Application_Get_Custom_PropProductName()
{
    ThreadAndSerializationSafeCheck("get_productName");
    return scripting_string_new(GetPlayerSettings().productName);
}

ScriptingStringPtr Application_Get_Custom_PropCompanyName()
{
    ThreadAndSerializationSafeCheck("get_companyName");
    return scripting_string_new(GetPlayerSettings().companyName);
}

ScriptingStringPtr Application_Get_Custom_PropCloudProjectId()
{
    ThreadAndSerializationSafeCheck("get_cloudProjectId");
    return scripting_string_new(GetPlayerSettings().cloudProjectId);
}

bool Application_CUSTOM_RequestAdvertisingIdentifierAsync(ScriptingObjectPtr delegateMethod)
{
    ThreadAndSerializationSafeCheck("RequestAdvertisingIdentifierAsync");
    AdsIdHandler* handler = GetAdsIdHandler();
    if (handler == nullptr || delegateMethod == nullptr)
        return false;
    return handler->RequestAdsIdAsync(delegateMethod);
}

bool Application_Get_Custom_PropWebSecurityEnabled()
{
    return false;
}

ScriptingStringPtr Application_Get_Custom_PropWebSecurityHostUrl()
{
    return scripting_string_new("");
}

void Application_CUSTOM_OpenURL(ScriptingStringPtr url)
{
    ThreadAndSerializationSafeCheck("OpenURL");
    OpenWithDefaultApp(ICallString(url).ToUTF8());
}

void Application_CUSTOM_ForceCrash(int mode)
{
    ThreadAndSerializationSafeCheck("ForceCrash");
    switch (mode)
    {
        case kForceCrashAccessViolation:
            printf_console("Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
            raise(SIGSEGV);
            break;
        case kForceCrashFatalError:
            DebugStringToFile("Intentionally caused fatal error", 0, __FILE__, __LINE__, kForceCrashFatalErrorFlags);
            break;
        case kForceCrashAbort:
            abort();
        default:
            break;
    }
}

int Application_Get_Custom_PropTargetFrameRate()
{
    ThreadAndSerializationSafeCheck("get_targetFrameRate");
    return GetTargetFrameRate();
}

void Application_Set_Custom_PropTargetFrameRate(int value)
{
    ThreadAndSerializationSafeCheck("set_targetFrameRate");
    SetTargetFrameRate(value);
}

int Application_Get_Custom_PropSystemLanguage()
{
    ThreadAndSerializationSafeCheck("get_systemLanguage");
    return systeminfo::GetSystemLanguage();
}

void Application_CUSTOM_SetLogCallbackDefined(unsigned char defined)
{
    ThreadAndSerializationSafeCheck("SetLogCallbackDefined");
    auto& callbacks = GlobalCallbacks::Get().logMessage;
    if (Bindings::FromScriptBool(defined))
    {
        if (!callbacks.IsRegistered(&LogCallbackImplementation))
            callbacks.Register(&LogCallbackImplementation);
    }
    else
        callbacks.Unregister(&LogCallbackImplementation);
}

int Application_Get_Custom_PropStackTraceLogType()
{
    ThreadAndSerializationSafeCheck("get_stackTraceLogType");
    return GetStackTraceLogType(kLogTypeLog);
}

void Application_Set_Custom_PropStackTraceLogType(int value)
{
    ThreadAndSerializationSafeCheck("set_stackTraceLogType");
    SetStackTraceLogType(kLogTypeLog, static_cast<StackTraceLogType>(value));
}

int Application_CUSTOM_GetStackTraceLogType(int logType)
{
    ThreadAndSerializationSafeCheck("GetStackTraceLogType");
    return GetStackTraceLogType(static_cast<LogType>(logType));
}

void Application_CUSTOM_SetStackTraceLogType(int logType, int stackTraceType)
{
    ThreadAndSerializationSafeCheck("SetStackTraceLogType");
    SetStackTraceLogType(static_cast<LogType>(logType), static_cast<StackTraceLogType>(stackTraceType));
}

int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    ThreadAndSerializationSafeCheck("get_backgroundLoadingPriority");
    return GetPreloadManager().GetThreadPriority();
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int value)
{
    ThreadAndSerializationSafeCheck("set_backgroundLoadingPriority");
    GetPreloadManager().SetThreadPriority(static_cast<ThreadPriority>(value));
}

int Application_Get_Custom_PropInternetReachability()
{
    ThreadAndSerializationSafeCheck("get_internetReachability");
    return GetInternetReachability();
}

ScriptingObjectPtr Application_CUSTOM_RequestUserAuthorization(int)
{
    ThreadAndSerializationSafeCheck("RequestUserAuthorization");
    return Bindings::WrapAsyncOperation(KAVEX_NEW(UserAuthorizationManagerFakeOperation, kMemDefault)());
}

bool Application_CUSTOM_HasUserAuthorization(int)
{
    ThreadAndSerializationSafeCheck("HasUserAuthorization");
    return true;
}

bool Application_Get_Custom_PropSubmitAnalytics()
{
    ThreadAndSerializationSafeCheck("get_submitAnalytics");
    return GetPlayerSettings().GetSubmitAnalytics();
}

void ExportApplicationBindings()
{
#define APPLICATION_CALL(member, function) RegisterScriptingInternalCall("KavexEngine.Application::" member, &function)
    RegisterScriptingInternalCall("KavexEngine.WeakListenerBindings::InvokeCallbacks",
                                  &WeakListenerBindings_CUSTOM_InvokeCallbacks);
    APPLICATION_CALL("Quit", Application_CUSTOM_Quit);
    APPLICATION_CALL("CancelQuit", Application_CUSTOM_CancelQuit);
    APPLICATION_CALL("Unload", Application_CUSTOM_Unload);
    APPLICATION_CALL("get_isLoadingLevel", Application_Get_Custom_PropIsLoadingLevel);
    APPLICATION_CALL("GetStreamProgressForLevelByName", Application_CUSTOM_GetStreamProgressForLevelByName);
    APPLICATION_CALL("GetStreamProgressForLevel", Application_CUSTOM_GetStreamProgressForLevel);
    APPLICATION_CALL("get_streamedBytes", Application_Get_Custom_PropStreamedBytes);
    APPLICATION_CALL("CanStreamedLevelBeLoadedByName", Application_CUSTOM_CanStreamedLevelBeLoadedByName);
    APPLICATION_CALL("CanStreamedLevelBeLoaded", Application_CUSTOM_CanStreamedLevelBeLoaded);
    APPLICATION_CALL("get_isPlaying", Application_Get_Custom_PropIsPlaying);
    APPLICATION_CALL("get_isFocused", Application_Get_Custom_PropIsFocused);
    APPLICATION_CALL("get_isEditor", Application_Get_Custom_PropIsEditor);
    APPLICATION_CALL("get_isWebPlayer", Application_Get_Custom_PropIsWebPlayer);
    APPLICATION_CALL("get_platform", Application_Get_Custom_PropPlatform);
    APPLICATION_CALL("GetBuildTags", Application_CUSTOM_GetBuildTags);
    APPLICATION_CALL("SetBuildTags", Application_CUSTOM_SetBuildTags);
    APPLICATION_CALL("get_buildGUID", Application_Get_Custom_PropBuildGUID);
    APPLICATION_CALL("get_runInBackground", Application_Get_Custom_PropRunInBackground);
    APPLICATION_CALL("set_runInBackground", Application_Set_Custom_PropRunInBackground);
    APPLICATION_CALL("get_isBatchmode", Application_Get_Custom_PropIsBatchmode);
    APPLICATION_CALL("get_isTestRun", Application_Get_Custom_PropIsTestRun);
    APPLICATION_CALL("get_isHumanControllingUs", Application_Get_Custom_PropIsHumanControllingUs);
    APPLICATION_CALL("HasARGV", Application_CUSTOM_HasARGV);
    APPLICATION_CALL("GetValueForARGV", Application_CUSTOM_GetValueForARGV);
    APPLICATION_CALL("DontDestroyOnLoad", Application_CUSTOM_DontDestroyOnLoad);
    APPLICATION_CALL("get_dataPath", Application_Get_Custom_PropDataPath);
    APPLICATION_CALL("get_streamingAssetsPath", Application_Get_Custom_PropStreamingAssetsPath);
    APPLICATION_CALL("get_persistentDataPath", Application_Get_Custom_PropPersistentDataPath);
    APPLICATION_CALL("get_temporaryCachePath", Application_Get_Custom_PropTemporaryCachePath);
    APPLICATION_CALL("get_srcValue", Application_Get_Custom_PropSrcValue);
    APPLICATION_CALL("get_absoluteURL", Application_Get_Custom_PropAbsoluteURL);
    APPLICATION_CALL("Internal_ExternalCall", Application_CUSTOM_Internal_ExternalCall);
    APPLICATION_CALL("get_kavexVersion", Application_Get_Custom_PropKavexVersion);
    APPLICATION_CALL("get_version", Application_Get_Custom_PropVersion);
    APPLICATION_CALL("get_installerName", Application_Get_Custom_PropInstallerName);
    APPLICATION_CALL("get_identifier", Application_Get_Custom_PropIdentifier);
    APPLICATION_CALL("get_installMode", Application_Get_Custom_PropInstallMode);
    APPLICATION_CALL("get_sandboxType", Application_Get_Custom_PropSandboxType);
    APPLICATION_CALL("get_productName", Application_Get_Custom_PropProductName);
    APPLICATION_CALL("get_companyName", Application_Get_Custom_PropCompanyName);
    APPLICATION_CALL("get_cloudProjectId", Application_Get_Custom_PropCloudProjectId);
    APPLICATION_CALL("RequestAdvertisingIdentifierAsync", Application_CUSTOM_RequestAdvertisingIdentifierAsync);
    APPLICATION_CALL("get_webSecurityEnabled", Application_Get_Custom_PropWebSecurityEnabled);
    APPLICATION_CALL("get_webSecurityHostUrl", Application_Get_Custom_PropWebSecurityHostUrl);
    APPLICATION_CALL("OpenURL", Application_CUSTOM_OpenURL);
    APPLICATION_CALL("ForceCrash", Application_CUSTOM_ForceCrash);
    APPLICATION_CALL("get_targetFrameRate", Application_Get_Custom_PropTargetFrameRate);
    APPLICATION_CALL("set_targetFrameRate", Application_Set_Custom_PropTargetFrameRate);
    APPLICATION_CALL("get_systemLanguage", Application_Get_Custom_PropSystemLanguage);
    APPLICATION_CALL("SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined);
    APPLICATION_CALL("get_stackTraceLogType", Application_Get_Custom_PropStackTraceLogType);
    APPLICATION_CALL("set_stackTraceLogType", Application_Set_Custom_PropStackTraceLogType);
    APPLICATION_CALL("GetStackTraceLogType", Application_CUSTOM_GetStackTraceLogType);
    APPLICATION_CALL("SetStackTraceLogType", Application_CUSTOM_SetStackTraceLogType);
    APPLICATION_CALL("get_backgroundLoadingPriority", Application_Get_Custom_PropBackgroundLoadingPriority);
    APPLICATION_CALL("set_backgroundLoadingPriority", Application_Set_Custom_PropBackgroundLoadingPriority);
    APPLICATION_CALL("get_internetReachability", Application_Get_Custom_PropInternetReachability);
    APPLICATION_CALL("RequestUserAuthorization", Application_CUSTOM_RequestUserAuthorization);
    APPLICATION_CALL("HasUserAuthorization", Application_CUSTOM_HasUserAuthorization);
    APPLICATION_CALL("get_submitAnalytics", Application_Get_Custom_PropSubmitAnalytics);
#undef APPLICATION_CALL
}
