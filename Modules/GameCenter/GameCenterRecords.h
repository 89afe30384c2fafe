#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// The records the Game Center module copies by value into script arguments
// and arrays. They are the script value types of the same names
// (namespace KavexEngine.SocialPlatforms.GameCenter, GameCenterModule) laid
// out as 64-bit Mono lays out a sequential struct: every field at its
// natural alignment, references 8 bytes. Flags are exactly 0 or 1; dates
// are whole seconds since 1970-01-01, truncated to 32 bits.

struct GcUserProfileData
{
    ScriptingStringPtr userName; // null when the player has no alias
    ScriptingStringPtr userID;   // null when the player has no id
    int32_t isFriend;
    ScriptingObjectPtr image; // Texture2D
};
static_assert(offsetof(GcUserProfileData, isFriend) == 16, "after two references");
static_assert(offsetof(GcUserProfileData, image) == 24, "the image reference is 8-aligned");
static_assert(sizeof(GcUserProfileData) == 32, "the managed struct's size on 64-bit");

struct GcAchievementDescriptionData
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image; // null in the record; the image arrives on its own
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};
static_assert(offsetof(GcAchievementDescriptionData, hidden) == 40, "after five references");
static_assert(sizeof(GcAchievementDescriptionData) == 48, "the managed struct's size on 64-bit");

struct GcAchievementData
{
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};
static_assert(offsetof(GcAchievementData, percentCompleted) == 8, "the double follows the reference");
static_assert(offsetof(GcAchievementData, lastReportedDate) == 24, "three ints after the double");
static_assert(sizeof(GcAchievementData) == 32, "padded to the double's alignment");

struct GcScoreData
{
    ScriptingStringPtr category; // the leaderboard identifier
    int64_t value;
    int32_t date;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};
static_assert(offsetof(GcScoreData, date) == 16, "after the reference and the 64-bit value");
static_assert(offsetof(GcScoreData, formattedValue) == 24, "the reference after the date is 8-aligned");
static_assert(offsetof(GcScoreData, rank) == 40, "after three references, a value and a date");
static_assert(sizeof(GcScoreData) == 48, "the managed struct's size on 64-bit");
