#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

#include "Modules/GameCenter/FakeGameKit.h"
#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterAchievements.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Format.h"

// Records every call the module makes into scripts as one line
// "Method(argument, ...)", decoding records by the method they go to, and
// whether it came on the main thread.
class RecordingGcScriptCalls : public GameCenter::GcScriptCalls
{
public:
    struct Call
    {
        std::string text;
        bool onMainThread;
    };

    ScriptingObjectPtr callbackObject = nullptr; // printed as "cb"
    // Runs after each recorded call with its text (a script reacting).
    std::function<void(const std::string& call)> onCall;

    void InvokeStatic(const char* name, ScriptingArguments& arguments) override { Record(nullptr, name, arguments); }
    void InvokeOnObject(ScriptingObjectPtr target, const char* name, ScriptingArguments& arguments, bool) override
    {
        Record(target, name, arguments);
    }

    std::vector<Call> Calls()
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Calls;
    }
    // The calls' texts joined by "; ".
    std::string Text()
    {
        std::string text;
        for (const Call& call : Calls())
            text += (text.empty() ? "" : "; ") + call.text;
        return text;
    }
    void Clear()
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Calls.clear();
    }

    std::string Describe(ScriptingObjectPtr object) const
    {
        if (object == nullptr)
            return "null";
        if (object == callbackObject)
            return "cb";
        if (scripting_object_get_class(object) == mono_get_string_class())
            return scripting_cpp_string_for(reinterpret_cast<ScriptingStringPtr>(object)).c_str();
        return "obj";
    }
    static std::string Quoted(ScriptingStringPtr text)
    {
        return text == nullptr ? "null" : "\"" + std::string(scripting_cpp_string_for(text).c_str()) + "\"";
    }
    std::string DescribeScore(const GcScoreData& score) const
    {
        return Format("{%s,%lld,%d,%s,%s,%d}", Quoted(score.category).c_str(), static_cast<long long>(score.value),
                      score.date, Quoted(score.formattedValue).c_str(), Quoted(score.playerID).c_str(), score.rank)
            .c_str();
    }

private:
    std::string DescribeStruct(const char* method, const void* data) const
    {
        const std::string name(method);
        if (name == "SetFriends" || name == "SetUser")
        {
            const GcUserProfileData& user = *static_cast<const GcUserProfileData*>(data);
            return "{" + Quoted(user.userName) + "," + Quoted(user.userID) + "," + std::to_string(user.isFriend) + "," +
                   Describe(user.image) + "}";
        }
        if (name == "SetAchievementDescription")
        {
            const GcAchievementDescriptionData& description = *static_cast<const GcAchievementDescriptionData*>(data);
            return Format("{%s,%s,%s,%s,%s,%d,%d}", Quoted(description.identifier).c_str(),
                          Quoted(description.title).c_str(), Describe(description.image).c_str(),
                          Quoted(description.achievedDescription).c_str(),
                          Quoted(description.unachievedDescription).c_str(), description.hidden, description.points)
                .c_str();
        }
        if (name == "SetLocalScore")
            return DescribeScore(*static_cast<const GcScoreData*>(data));
        return "struct";
    }

    std::string DescribeArray(const char* method, ScriptingArrayPtr array) const
    {
        if (array == nullptr)
            return "null";
        const std::string name(method);
        const int length = scripting_array_length_safe(array);
        std::string text = "[";
        for (int i = 0; i < length; ++i)
        {
            text += i == 0 ? "" : ",";
            if (name == "AchievementCallbackWrapper")
            {
                const GcAchievementData& achievement =
                    *static_cast<GcAchievementData*>(scripting_array_element_ptr(array, i, sizeof(GcAchievementData)));
                text += Format("{%s,%g,%d,%d,%d}", Quoted(achievement.identifier).c_str(), achievement.percentCompleted,
                               achievement.completed, achievement.hidden, achievement.lastReportedDate)
                            .c_str();
            }
            else if (name == "ScoreLoaderCallbackWrapper" || name == "SetScores")
                text += DescribeScore(
                    *static_cast<GcScoreData*>(scripting_array_element_ptr(array, i, sizeof(GcScoreData))));
            else
                text += "?";
        }
        return text + "]";
    }

    void Record(ScriptingObjectPtr target, const char* name, ScriptingArguments& arguments)
    {
        std::string text = target != nullptr ? Describe(target) + "." + name + "(" : std::string(name) + "(";
        for (int i = 0; i < arguments.GetCount(); ++i)
        {
            text += i == 0 ? "" : ", ";
            switch (arguments.GetTypeAt(i))
            {
                case ScriptingArguments::ARGTYPE_INT:
                    text += std::to_string(arguments.GetIntAt(i));
                    break;
                case ScriptingArguments::ARGTYPE_STRING:
                    text += Quoted(arguments.GetStringAt(i));
                    break;
                case ScriptingArguments::ARGTYPE_OBJECT:
                {
                    ScriptingObjectPtr object = arguments.GetObjectAt(i);
                    // A boxed UInt32 (the maximum range) shows its value.
                    if (object != nullptr && scripting_object_get_class(object) == GetCommonScriptingClasses().uint_32)
                        text += std::to_string(*static_cast<uint32_t*>(mono_object_unbox(object))) + "u";
                    else
                        text += Describe(object);
                    break;
                }
                case ScriptingArguments::ARGTYPE_STRUCT:
                    text += DescribeStruct(name, arguments.arguments[i]);
                    break;
                case ScriptingArguments::ARGTYPE_ARRAY:
                    text += DescribeArray(name, reinterpret_cast<ScriptingArrayPtr>(arguments.arguments[i]));
                    break;
                default:
                    text += "?";
            }
        }
        text += ")";
        {
            Mutex::AutoLock lock(m_Mutex);
            m_Calls.push_back({text, Thread::CurrentThreadIsMainThread()});
        }
        if (onCall)
            onCall(text);
    }

    Mutex m_Mutex;
    std::vector<Call> m_Calls;
};

// Textures as script strings "tex<width>x<height>", initialised unless
// `refuse` is set, and the PNG byte counts they were given.
class RecordingGcTextureFactory : public GameCenter::GcTextureFactory
{
public:
    bool refuse = false;
    std::vector<size_t> loadedSizes;

    ScriptingObjectPtr CreateTexture(int width, int height, bool& initialised) override
    {
        initialised = !refuse;
        return reinterpret_cast<ScriptingObjectPtr>(scripting_string_new(Format("tex%dx%d", width, height).c_str()));
    }
    void LoadPNG(ScriptingObjectPtr, const uint8_t*, size_t size) override
    {
        Mutex::AutoLock lock(m_Mutex);
        loadedSizes.push_back(size);
    }

private:
    Mutex m_Mutex;
};

// The module over a fresh FakeGameKit, the recorders in place of scripts and
// textures, the console captured; everything restored afterwards.
class GameCenterFixture
{
public:
    GameCenterFixture()
    {
        ClearConsole();
        m_PreviousLogHandler = GetLogEntryHandler();
        SetLogEntryHandler(&CaptureConsole);
        m_PreviousGameKit = GameKit::SetGameKitFramework(&gameKit);
        m_PreviousCalls = GameCenter::SetGcScriptCalls(&calls);
        m_PreviousTextures = GameCenter::SetGcTextureFactory(&textures);
        ResetModule();
        callback = reinterpret_cast<ScriptingObjectPtr>(scripting_string_new("callback"));
        calls.callbackObject = callback;
    }
    ~GameCenterFixture()
    {
        ResetModule();
        GameCenter::SetGcTextureFactory(m_PreviousTextures);
        GameCenter::SetGcScriptCalls(m_PreviousCalls);
        GameKit::SetGameKitFramework(m_PreviousGameKit);
        GameCenter::ResetGCClassesForTesting();
        GameCenter::GcLocalUser::GetInstance().ResetForTesting();
        SetLogEntryHandler(m_PreviousLogHandler);
    }

    // Re-reads the fake's classes (after a test changed them).
    void ResetModule()
    {
        GameCenter::ClearQueuedCallbacksForTesting();
        GameCenter::GcAchievement::ResetCacheForTesting();
        GameCenter::ResetGCClassesForTesting();
        GameCenter::GcLocalUser::GetInstance().ResetForTesting();
    }

    // Delivers the queued answers, one per simulated frame.
    int RunFrames(int frames)
    {
        int delivered = 0;
        for (int i = 0; i < frames; ++i)
        {
            const size_t before = GameCenter::GetQueuedCallbackCount();
            GameCenter::ExecuteGameCenterCallbacks();
            delivered += before != GameCenter::GetQueuedCallbackCount() ? 1 : 0;
        }
        return delivered;
    }

    static std::vector<std::string>& s_Console()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static Mutex& s_ConsoleMutex()
    {
        static Mutex mutex;
        return mutex;
    }
    static void ClearConsole()
    {
        Mutex::AutoLock lock(s_ConsoleMutex());
        s_Console().clear();
    }
    // The console lines that begin with `prefix`.
    static int ConsoleLinesStartingWith(const std::string& prefix)
    {
        Mutex::AutoLock lock(s_ConsoleMutex());
        int count = 0;
        for (const std::string& line : s_Console())
            count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }

    static GameKit::PlayerRef MakePlayer(const char* alias, const char* id, bool isFriend = false)
    {
        auto player = std::make_shared<GameKit::Player>();
        if (alias != nullptr)
            player->alias = core::string(alias);
        if (id != nullptr)
            player->playerID = core::string(id);
        player->isFriend = isFriend;
        return player;
    }
    static GameKit::ErrorRef MakeError(const char* text)
    {
        auto error = std::make_shared<GameKit::Error>();
        if (text != nullptr)
            error->localizedDescription = core::string(text);
        return error;
    }
    static GameKit::ImageRef MakeImage(double width, double height, size_t pngBytes)
    {
        return std::make_shared<FakeGameKitImage>(width, height, std::vector<uint8_t>(pngBytes, 0x89));
    }

    FakeGameKit gameKit;
    RecordingGcScriptCalls calls;
    RecordingGcTextureFactory textures;
    ScriptingObjectPtr callback = nullptr;

private:
    static bool CaptureConsole(LogType, const char* format, va_list arguments)
    {
        va_list copy;
        va_copy(copy, arguments);
        char line[1024];
        vsnprintf(line, sizeof(line), format, copy);
        va_end(copy);
        Mutex::AutoLock lock(s_ConsoleMutex());
        s_Console().push_back(line);
        return true;
    }

    LogEntryHandler m_PreviousLogHandler;
    GameKit::Framework* m_PreviousGameKit;
    GameCenter::GcScriptCalls* m_PreviousCalls;
    GameCenter::GcTextureFactory* m_PreviousTextures;
};
