#include "Modules/GameCenter/GameCenterAchievements.h"

#include <map>

#include "Modules/GameCenter/GameCenter.h"
#include "Modules/GameCenter/GameCenterRecords.h"
#include "Modules/GameCenter/GameCenterScriptingClasses.h"
#include "Runtime/Scripting/ScopedThreadAttach.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

namespace GameCenter
{
bool GcAchievement::s_ShowBanner = false;

namespace
{
// --- The achievement cache ------------------------------------------------------

// From achievement identifier to the achievement as last loaded or
// reported; absent until the first load. Loads and reports answer on the
// framework's threads, so it is locked.
Mutex s_AchievementCacheMutex;
bool s_HasAchievementCache = false;
std::map<core::string, GameKit::AchievementRef> s_AchievementCache;

void ReplaceAchievementCache(const std::vector<GameKit::AchievementRef>& achievements)
{
    Mutex::AutoLock lock(s_AchievementCacheMutex);
    s_AchievementCache.clear();
    for (const GameKit::AchievementRef& achievement : achievements)
        if (achievement != nullptr)
            s_AchievementCache[achievement->identifier] = achievement;
    s_HasAchievementCache = true;
}

const char* AchievementErrorText(const GameKit::ErrorRef& error)
{
    return error != nullptr && error->localizedDescription.has_value() ? error->localizedDescription->c_str()
                                                                       : "(null)";
}

void ReleaseCallbackHandle(ScriptingGCHandle& handle)
{
    if (handle.HasTarget())
        handle.ReleaseAndClear();
}

int32_t TruncatedSeconds(double secondsSince1970)
{
    return static_cast<int32_t>(static_cast<int64_t>(secondsSince1970));
}

ScriptingArrayPtr NewRecordArray(ScriptingClassPtr elementClass, size_t elementSize, size_t count)
{
    return elementClass != nullptr ? scripting_array_new(elementClass, elementSize, count) : nullptr;
}

template<class Record>
Record* RecordAt(ScriptingArrayPtr array, int index)
{
    return static_cast<Record*>(scripting_array_element_ptr(array, index, sizeof(Record)));
}

// The images one description listing still waits for, counted per listing.
struct ImageCount
{
    explicit ImageCount(int expected) : expected(expected) {}
    const int expected;
    volatile int arrived = 0;
};

// --- Reporting progress ---------------------------------------------------------

typedef std::function<void(bool reported)> ProgressAnswer;

// Sends one achievement. A platform exception while starting the report
// answers 0 at once.
void ReportSingleAchievement(const GameKit::AchievementRef& achievement, const GameKit::Completion& completion,
                             const ProgressAnswer& answer)
{
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit == nullptr)
    {
        answer(false);
        return;
    }
    try
    {
        gameKit->ReportAchievements({achievement}, completion);
    }
    catch (const GameKit::PlatformException&)
    {
        answer(false);
    }
}

void ReportProgressWithCache(const core::string& identifier, double progress, const ProgressAnswer& answer)
{
    // The answers are given outside the cache's lock: the queue's lock is
    // held while an answer runs, and that answer may report again.
    GameKit::AchievementRef report;
    {
        Mutex::AutoLock lock(s_AchievementCacheMutex);
        auto cached = s_AchievementCache.find(identifier);
        if (cached == s_AchievementCache.end())
        {
            report = std::make_shared<GameKit::Achievement>();
            report->identifier = identifier;
        }
        else if (cached->second->percentComplete < 100.0 && cached->second->percentComplete < progress)
        {
            // A copy carries the new progress: the cached one keeps its
            // value until the framework accepted the report.
            report = std::make_shared<GameKit::Achievement>(*cached->second);
        }
    }
    if (report == nullptr)
    {
        answer(false);
        return;
    }
    report->percentComplete = progress;
    report->completed = progress >= 100.0;
    report->showsCompletionBanner = GcAchievement::s_ShowBanner;

    ReportSingleAchievement(
        report,
        [report, answer](GameKit::ErrorRef error)
        {
            if (error == nullptr)
            {
                Mutex::AutoLock lock(s_AchievementCacheMutex);
                GameKit::AchievementRef& entry = s_AchievementCache[report->identifier];
                // A load that arrived meanwhile may know more progress.
                if (entry == nullptr || entry->percentComplete < report->percentComplete)
                    entry = report;
            }
            answer(error == nullptr);
        },
        answer);
}
} // namespace

// --- Achievement descriptions -------------------------------------------------------

namespace
{
GcAchievementDescriptionData DescriptionToManaged(const GameKit::AchievementDescription& description)
{
    GcAchievementDescriptionData record;
    record.identifier = ScriptingStringOrNull(description.identifier);
    record.title = ScriptingStringOrNull(description.title);
    record.image = nullptr;
    record.achievedDescription = ScriptingStringOrNull(description.achievedDescription);
    record.unachievedDescription = ScriptingStringOrNull(description.unachievedDescription);
    record.hidden = description.hidden ? 1 : 0;
    record.points = description.maximumPoints;
    return record;
}

// The listing once the descriptions arrived: the clear and set calls at
// once, an image request per description, and the trigger queued after the
// last image request ended (at once without descriptions).
void ProcessAchievementDescriptions(const std::vector<GameKit::AchievementDescriptionRef>& descriptions,
                                    const ScriptingGCHandle& handle)
{
    const int count = static_cast<int>(descriptions.size());
    {
        ScopedThreadAttach attach(s_ScriptingDomain);
        ScriptingArguments clear;
        clear.AddInt(count);
        InvokeGameCenterCallback("ClearAchievementDescriptions", clear);
    }
    GameKit::Framework* gameKit = GetGameKit();
    if (count == 0 || gameKit == nullptr)
    {
        TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback", handle);
        return;
    }
    std::shared_ptr<ImageCount> images = std::make_shared<ImageCount>(count);
    for (int i = 0; i < count; ++i)
    {
        {
            ScopedThreadAttach attach(s_ScriptingDomain);
            GcAchievementDescriptionData record =
                DescriptionToManaged(descriptions[i] != nullptr ? *descriptions[i] : GameKit::AchievementDescription());
            ScriptingArguments set;
            set.AddStruct(&record);
            set.AddInt(i);
            InvokeGameCenterCallback("SetAchievementDescription", set);
        }
        gameKit->LoadDescriptionImage(
            descriptions[i],
            [images, i, handle](GameKit::ImageRef image, GameKit::ErrorRef imageError)
            {
                if (imageError == nullptr)
                {
                    ScopedThreadAttach attach(s_ScriptingDomain);
                    ScriptingArguments arguments;
                    arguments.AddObject(CreateUserImage(image, nullptr));
                    arguments.AddInt(i);
                    InvokeGameCenterCallback("SetAchievementDescriptionImage", arguments);
                }
                // Counted after the image call, so that the listing's end is
                // queued only once every image was handed over.
                if (Kavex::atomic_fetch_add_explicit(&images->arrived, 1, Kavex::memory_order_acq_rel) + 1 ==
                    images->expected)
                    TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback", handle);
            });
    }
}
} // namespace

void GcAchievementDescription::LoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    const ScriptingGCHandle handle = AcquireStrongHandle(callback);
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit == nullptr)
    {
        TriggerCallbackOnMainThread("ClearAchievementDescriptions", 0);
        TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback", handle);
        return;
    }
    gameKit->LoadAchievementDescriptions(
        [handle](std::vector<GameKit::AchievementDescriptionRef> descriptions, GameKit::ErrorRef error)
        {
            if (error != nullptr)
            {
                SystemLog("Failed to load achievement descriptions %s\n", AchievementErrorText(error));
                TriggerCallbackOnMainThread("ClearAchievementDescriptions", 0);
                TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback", handle);
                return;
            }
            ProcessAchievementDescriptions(descriptions, handle);
        });
}

void GcAchievementDescription::ShowAchievementsUI()
{
    if (QueryGKAchievementViewControllerClass() == nullptr)
        return;
    QueryGKDialogControllerClass();
}

// --- Achievements ---------------------------------------------------------------

void GcAchievement::LoadAchievements(ScriptingObjectPtr callback)
{
    ScriptingGCHandle handle = AcquireStrongHandle(callback);
    GameKit::Framework* gameKit = GetGameKit();
    auto answer = [](ScriptingGCHandle& callbackHandle, ScriptingArrayPtr array)
    {
        ScriptingArguments arguments;
        arguments.AddObject(callbackHandle.Resolve());
        arguments.AddArray(array);
        InvokeGameCenterCallback("AchievementCallbackWrapper", arguments);
        ReleaseCallbackHandle(callbackHandle);
    };
    if (gameKit == nullptr)
    {
        ScopedThreadAttach attach(s_ScriptingDomain);
        answer(handle, NewRecordArray(GetGameCenterScriptingClasses().gcAchievementData, sizeof(GcAchievementData), 0));
        return;
    }
    gameKit->LoadAchievements(
        [handle, answer](std::vector<GameKit::AchievementRef> achievements, GameKit::ErrorRef error) mutable
        {
            ScopedThreadAttach attach(s_ScriptingDomain);
            ScriptingClassPtr recordClass = GetGameCenterScriptingClasses().gcAchievementData;
            if (error != nullptr)
            {
                SystemLog("Failed to load achievements %s\n", AchievementErrorText(error));
                answer(handle, NewRecordArray(recordClass, sizeof(GcAchievementData), 0));
                return;
            }
            ReplaceAchievementCache(achievements);
            ScriptingArrayPtr array = NewRecordArray(recordClass, sizeof(GcAchievementData), achievements.size());
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                const GameKit::Achievement& achievement = *achievements[i];
                SystemLog("Nr %d: %s - %d - %s\n", static_cast<int>(i), achievement.identifier.c_str(),
                          achievement.completed ? 1 : 0, DescribeDate(achievement.lastReportedDate).c_str());
                if (array == nullptr)
                    continue;
                GcAchievementData* record = RecordAt<GcAchievementData>(array, static_cast<int>(i));
                record->identifier = scripting_string_new(achievement.identifier);
                record->percentCompleted = achievement.percentComplete;
                record->completed = achievement.completed ? 1 : 0;
                record->hidden = achievement.hidden ? 1 : 0;
                record->lastReportedDate = TruncatedSeconds(achievement.lastReportedDate);
            }
            answer(handle, array);
        });
}

void GcAchievement::ReportProgress(const core::string& identifier, double progress, ScriptingObjectPtr callback)
{
    const ScriptingGCHandle handle = AcquireStrongHandle(callback);
    const ProgressAnswer answer = [handle](bool reported)
    { TriggerCallbackOnMainThread("ProgressCallbackWrapper", handle, reported ? 1 : 0); };
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit == nullptr)
    {
        answer(false);
        return;
    }
    bool hasCache;
    {
        Mutex::AutoLock lock(s_AchievementCacheMutex);
        hasCache = s_HasAchievementCache;
    }
    if (hasCache)
    {
        ReportProgressWithCache(identifier, progress, answer);
        return;
    }
    gameKit->LoadAchievements(
        [identifier, progress, answer](std::vector<GameKit::AchievementRef> achievements, GameKit::ErrorRef error)
        {
            if (error != nullptr)
            {
                answer(false);
                return;
            }
            {
                Mutex::AutoLock lock(s_AchievementCacheMutex);
                if (!s_HasAchievementCache)
                    ReplaceAchievementCache(achievements);
            }
            ReportProgressWithCache(identifier, progress, answer);
        });
}

void GcAchievement::ResetAllAchievements()
{
    GameKit::Framework* gameKit = GetGameKit();
    if (gameKit == nullptr)
    {
        TriggerCallbackOnMainThread("TriggerResetAchievementCallback", 0);
        return;
    }
    gameKit->ResetAchievements(
        [](GameKit::ErrorRef error)
        { TriggerCallbackOnMainThread("TriggerResetAchievementCallback", error == nullptr ? 1 : 0); });
}

bool GcAchievement::GetCachedProgressForTesting(const core::string& identifier, double& progress)
{
    Mutex::AutoLock lock(s_AchievementCacheMutex);
    auto cached = s_AchievementCache.find(identifier);
    if (!s_HasAchievementCache || cached == s_AchievementCache.end())
        return false;
    progress = cached->second->percentComplete;
    return true;
}

bool GcAchievement::HasCacheForTesting()
{
    Mutex::AutoLock lock(s_AchievementCacheMutex);
    return s_HasAchievementCache;
}

void GcAchievement::ResetCacheForTesting()
{
    Mutex::AutoLock lock(s_AchievementCacheMutex);
    s_AchievementCache.clear();
    s_HasAchievementCache = false;
    s_ShowBanner = false;
}
} // namespace GameCenter
