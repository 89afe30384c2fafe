#include "Modules/GameCenter/GameCenter.h"

#include <cstdarg>
#include <ctime>
#include <deque>

#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScopedThreadAttach.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Format.h"

namespace GameCenter
{
ScriptingDomainPtr s_ScriptingDomain = nullptr;

// --- The framework's classes ------------------------------------------------

namespace
{
const char kGameKitFrameworkPath[] = "/System/Library/Frameworks/GameKit.framework";

enum GameKitClassIndex
{
    kGKLeaderboardViewController,
    kGKScore,
    kGKAchievement,
    kGKAchievementDescription,
    kGKLeaderboard,
    kGKPlayer,
    kGKAchievementViewController,
    kGKGameCenterViewController,
    kGKLocalPlayer,
    kGameKitClassCount
};

// The class records the table points at, in the order of the lookups.
const GameKitClass kGameKitClasses[kGameKitClassCount] = {
    {"GKLeaderboardViewController"},
    {"GKScore"},
    {"GKAchievement"},
    {"GKAchievementDescription"},
    {"GKLeaderboard"},
    {"GKPlayer"},
    {"GKAchievementViewController"},
    {"GKGameCenterViewController"},
    {"GKLocalPlayer"},
};

// Written once by the first query (the main thread asks first: scripts
// start every request there) and only read afterwards.
const GameKitClass* s_GameKitClassTable[kGameKitClassCount];
bool s_GameKitClassesInitialized = false;
GameKit::Framework* s_GameKit = nullptr;

const GameKitClass* QueryClass(GameKitClassIndex index)
{
    if (s_GameKitClassTable[index] == nullptr)
        InitGCClasses();
    return s_GameKitClassTable[index];
}
} // namespace

void InitGCClasses()
{
    if (s_GameKitClassesInitialized)
        return;
    s_GameKit = GameKit::OpenGameKitFramework(kGameKitFrameworkPath);
    if (s_GameKit != nullptr)
    {
        for (int i = 0; i < kGameKitClassCount; ++i)
            s_GameKitClassTable[i] = s_GameKit->HasClass(kGameKitClasses[i].name) ? &kGameKitClasses[i] : nullptr;
    }
    s_GameKitClassesInitialized = true;
}

const GameKitClass* QueryGKLeaderboardViewControllerClass()
{
    return QueryClass(kGKLeaderboardViewController);
}
const GameKitClass* QueryGKScoreClass()
{
    return QueryClass(kGKScore);
}
const GameKitClass* QueryGKAchievementClass()
{
    return QueryClass(kGKAchievement);
}
const GameKitClass* QueryGKAchievementDescriptionClass()
{
    return QueryClass(kGKAchievementDescription);
}
const GameKitClass* QueryGKLeaderboardClass()
{
    return QueryClass(kGKLeaderboard);
}
const GameKitClass* QueryGKPlayerClass()
{
    return QueryClass(kGKPlayer);
}
const GameKitClass* QueryGKAchievementViewControllerClass()
{
    return QueryClass(kGKAchievementViewController);
}
const GameKitClass* QueryGKGameCenterViewControllerClass()
{
    return QueryClass(kGKGameCenterViewController);
}
const GameKitClass* QueryGKLocalPlayerClass()
{
    return QueryClass(kGKLocalPlayer);
}
const GameKitClass* QueryGKDialogControllerClass()
{
    InitGCClasses();
    return nullptr;
}

GameKit::Framework* GetGameKit()
{
    InitGCClasses();
    return s_GameKit;
}

void ResetGCClassesForTesting()
{
    for (const GameKitClass*& entry : s_GameKitClassTable)
        entry = nullptr;
    s_GameKit = nullptr;
    s_GameKitClassesInitialized = false;
}

// --- Calls into scripts -----------------------------------------------------

namespace
{
class RuntimeScriptCalls : public GcScriptCalls
{
public:
    void InvokeStatic(const char* name, ScriptingArguments& arguments) override
    {
        ScriptingClassPtr platform = GetGameCenterScriptingClasses().gameCenterPlatform;
        if (platform == nullptr)
            return;
        ScriptingInvocation invocation(platform, name);
        invocation.CopyFromOther(arguments);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }

    void InvokeOnObject(ScriptingObjectPtr target, const char* name, ScriptingArguments& arguments,
                        bool checkSignature) override
    {
        ScriptingInvocation invocation(target, name);
        invocation.CopyFromOther(arguments);
        ScriptingExceptionPtr exception = nullptr;
        if (checkSignature)
            invocation.InvokeChecked(&exception);
        else
            invocation.Invoke(&exception);
    }
};

RuntimeScriptCalls s_RuntimeScriptCalls;
GcScriptCalls* s_ScriptCalls = &s_RuntimeScriptCalls;
} // namespace

GcScriptCalls* SetGcScriptCalls(GcScriptCalls* calls)
{
    GcScriptCalls* previous = s_ScriptCalls;
    s_ScriptCalls = calls != nullptr ? calls : &s_RuntimeScriptCalls;
    return previous == &s_RuntimeScriptCalls ? nullptr : previous;
}

void InvokeGameCenterCallback(const char* name, ScriptingArguments& arguments)
{
    ScopedThreadAttach attach(s_ScriptingDomain);
    s_ScriptCalls->InvokeStatic(name, arguments);
}

void InvokeScriptObjectMethod(ScriptingObjectPtr target, const char* name, ScriptingArguments& arguments,
                              bool checkSignature)
{
    if (target == nullptr)
        return;
    ScopedThreadAttach attach(s_ScriptingDomain);
    s_ScriptCalls->InvokeOnObject(target, name, arguments, checkSignature);
}

// --- The queue of answers for the main thread -------------------------------

namespace
{
// One queued answer. The arguments wait as native values and become script
// values only when the answer is delivered: the collector does not look
// into native memory, so a script string made when the answer was queued
// could be gone by the time it is delivered. The handle keeps the callback
// object alive until then.
struct GcCallback
{
    enum Form
    {
        kNoArguments,
        kOneInt,
        kTwoInts,
        kIntAndText,
        kHandle,
        kHandleAndInt
    };

    const char* name = nullptr;
    ScriptingGCHandle handle;
    Form form = kNoArguments;
    int ints[2] = {0, 0};
    bool hasText = false; // false: a null script string
    core::string text;

    void BuildArguments(ScriptingArguments& arguments) const
    {
        switch (form)
        {
            case kNoArguments:
                break;
            case kOneInt:
                arguments.AddInt(ints[0]);
                break;
            case kTwoInts:
                arguments.AddInt(ints[0]);
                arguments.AddInt(ints[1]);
                break;
            case kIntAndText:
                arguments.AddInt(ints[0]);
                if (hasText)
                    arguments.AddString(text.c_str());
                else
                    arguments.AddScriptingString(nullptr);
                break;
            case kHandle:
                arguments.AddObject(handle.Resolve());
                break;
            case kHandleAndInt:
                arguments.AddObject(handle.Resolve());
                arguments.AddInt(ints[0]);
                break;
        }
    }
};

// Both live from static initialisation to the end of the process.
std::deque<GcCallback> s_callbackQueue;
Mutex s_callbackQueueMutex;

void Enqueue(GcCallback&& callback)
{
    Mutex::AutoLock lock(s_callbackQueueMutex);
    s_callbackQueue.push_back(std::move(callback));
}

GcCallback MakeCallback(const char* name, GcCallback::Form form)
{
    GcCallback callback;
    callback.name = name;
    callback.form = form;
    return callback;
}
} // namespace

void TriggerCallbackOnMainThread(const char* name)
{
    Enqueue(MakeCallback(name, GcCallback::kNoArguments));
}

void TriggerCallbackOnMainThread(const char* name, int value)
{
    GcCallback callback = MakeCallback(name, GcCallback::kOneInt);
    callback.ints[0] = value;
    Enqueue(std::move(callback));
}

void TriggerCallbackOnMainThread(const char* name, int first, int second)
{
    GcCallback callback = MakeCallback(name, GcCallback::kTwoInts);
    callback.ints[0] = first;
    callback.ints[1] = second;
    Enqueue(std::move(callback));
}

void TriggerCallbackOnMainThread(const char* name, int value, const char* text)
{
    GcCallback callback = MakeCallback(name, GcCallback::kIntAndText);
    callback.ints[0] = value;
    callback.hasText = text != nullptr;
    if (text != nullptr)
        callback.text = text;
    Enqueue(std::move(callback));
}

void TriggerCallbackOnMainThread(const char* name, ScriptingGCHandle handle)
{
    GcCallback callback = MakeCallback(name, GcCallback::kHandle);
    callback.handle = handle;
    Enqueue(std::move(callback));
}

void TriggerCallbackOnMainThread(const char* name, ScriptingGCHandle handle, int value)
{
    GcCallback callback = MakeCallback(name, GcCallback::kHandleAndInt);
    callback.handle = handle;
    callback.ints[0] = value;
    Enqueue(std::move(callback));
}

void ExecuteGameCenterCallbacks()
{
    // Taken off the queue under the lock and delivered without it: GameKit's
    // completion threads queue their answers meanwhile instead of waiting
    // for the script.
    GcCallback callback;
    {
        Mutex::AutoLock lock(s_callbackQueueMutex);
        if (s_callbackQueue.empty())
            return;
        callback = std::move(s_callbackQueue.front());
        s_callbackQueue.pop_front();
    }
    ScriptingArguments arguments;
    callback.BuildArguments(arguments);
    InvokeGameCenterCallback(callback.name, arguments);
    if (callback.handle.HasTarget())
        callback.handle.ReleaseAndClear();
}

size_t GetQueuedCallbackCount()
{
    Mutex::AutoLock lock(s_callbackQueueMutex);
    return s_callbackQueue.size();
}

void ClearQueuedCallbacksForTesting()
{
    Mutex::AutoLock lock(s_callbackQueueMutex);
    for (GcCallback& callback : s_callbackQueue)
        if (callback.handle.HasTarget())
            callback.handle.ReleaseAndClear();
    s_callbackQueue.clear();
}

// --- Images for scripts -----------------------------------------------------

namespace
{
// Without a native texture class the script object stands alone.
class ScriptOnlyTextureFactory : public GcTextureFactory
{
public:
    ScriptingObjectPtr CreateTexture(int, int, bool& initialised) override
    {
        initialised = false;
        ScriptingClassPtr texture = OptionalType(kCoreModuleAssembly, "KavexEngine", "Texture2D");
        return texture != nullptr ? scripting_object_new(texture) : nullptr;
    }
    void LoadPNG(ScriptingObjectPtr, const uint8_t*, size_t) override {}
};

ScriptOnlyTextureFactory s_ScriptOnlyTextureFactory;
GcTextureFactory* s_TextureFactory = &s_ScriptOnlyTextureFactory;
} // namespace

GcTextureFactory* SetGcTextureFactory(GcTextureFactory* factory)
{
    GcTextureFactory* previous = s_TextureFactory;
    s_TextureFactory = factory != nullptr ? factory : &s_ScriptOnlyTextureFactory;
    return previous == &s_ScriptOnlyTextureFactory ? nullptr : previous;
}

ScriptingObjectPtr CreateEmptyUserImage()
{
    bool initialised = false;
    return s_TextureFactory->CreateTexture(kUserImageSize, kUserImageSize, initialised);
}

ScriptingObjectPtr GCImageToTexture2D(const GameKit::Image& picture)
{
    bool initialised = false;
    ScriptingObjectPtr texture = s_TextureFactory->CreateTexture(static_cast<int>(picture.GetWidth()),
                                                                 static_cast<int>(picture.GetHeight()), initialised);
    if (!initialised)
        return texture;
    std::vector<uint8_t> png;
    if (picture.RenderPNG(png) && !png.empty())
        s_TextureFactory->LoadPNG(texture, png.data(), png.size());
    return texture;
}

ScriptingObjectPtr CreateUserImage(const GameKit::ImageRef& picture, const GameKit::ErrorRef& error)
{
    if (picture != nullptr)
        return GCImageToTexture2D(*picture);
    // No picture: with an error the blank image; without one the
    // framework's empty picture, which is a texture of no size.
    if (error != nullptr)
        return CreateEmptyUserImage();
    bool initialised = false;
    return s_TextureFactory->CreateTexture(0, 0, initialised);
}

// --- Helpers ----------------------------------------------------------------

ScriptingGCHandle AcquireStrongHandle(ScriptingObjectPtr object)
{
    ScriptingGCHandle handle;
    handle.AcquireStrong(object);
    return handle;
}

void OnOSDialogEnter() {}
void OnOSDialogExit() {}

std::vector<core::string> ScriptingArrayToNSArray(ScriptingArrayPtr array)
{
    std::vector<core::string> result;
    const int count = scripting_array_length_safe(array);
    result.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i)
    {
        ScriptingStringPtr element =
            *static_cast<ScriptingStringPtr*>(scripting_array_element_ptr(array, i, sizeof(ScriptingStringPtr)));
        result.push_back(element != nullptr ? scripting_cpp_string_for(element) : core::string());
    }
    return result;
}

ScriptingStringPtr ScriptingStringOrNull(const std::optional<core::string>& text)
{
    return text.has_value() ? scripting_string_new(*text) : nullptr;
}

void SystemLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    printf_consolev(kLogTypeLog, format, arguments);
    va_end(arguments);
}

core::string DescribeDate(double secondsSince1970)
{
    const time_t seconds = static_cast<time_t>(secondsSince1970);
    struct tm parts;
    gmtime_r(&seconds, &parts);
    char text[40];
    strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts);
    return core::string(text);
}
} // namespace GameCenter
