using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine.SocialPlatforms.GameCenter
{
    // The records the native Game Center module copies by value into script
    // arguments and arrays. Their fields are read and written by offset from
    // the native side (Modules/GameCenter/GameCenterRecords.h), so they stay
    // sequential and in this order.

    [StructLayout(LayoutKind.Sequential)]
    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementDescriptionData
    {
        public string m_Identifier;
        public string m_Title;
        public Texture2D m_Image;
        public string m_AchievedDescription;
        public string m_UnachievedDescription;
        public int m_Hidden;
        public int m_Points;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcAchievementData
    {
        public string m_Identifier;
        public double m_PercentCompleted;
        public int m_Completed;
        public int m_Hidden;
        public int m_LastReportedDate;
    }

    [StructLayout(LayoutKind.Sequential)]
    public struct GcScoreData
    {
        public string m_Category;
        public long m_Value;
        public int m_Date;
        public string m_FormattedValue;
        public string m_PlayerID;
        public int m_Rank;
    }

    // The script side of Game Center: the internal calls scripts start
    // requests with, and the static methods the native module answers
    // through (called by name, at once or one per frame from its queue).
    // What the answers carry is kept here for scripts to read.
    public static partial class GameCenterPlatform
    {
        static Action<bool, string> s_AuthenticateCallback;
        static Action<bool> s_ResetAchievementsCallback;

        public static bool lastAuthenticationSucceeded;
        public static string lastAuthenticationError;
        public static GcUserProfileData[] friends = new GcUserProfileData[0];
        public static GcUserProfileData[] users = new GcUserProfileData[0];
        public static GcAchievementDescriptionData[] achievementDescriptions = new GcAchievementDescriptionData[0];

        public static void Authenticate(Action<bool, string> callback)
        {
            s_AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        public static void LoadFriends(Action<bool> callback) { Internal_LoadFriends(callback); }
        public static void LoadUsers(string[] userIds, Action<GcUserProfileData[]> callback) { Internal_LoadUsers(userIds, callback); }
        public static void LoadAchievementDescriptions(Action<GcAchievementDescriptionData[]> callback) { Internal_LoadAchievementDescriptions(callback); }
        public static void LoadAchievements(Action<GcAchievementData[]> callback) { Internal_LoadAchievements(callback); }
        public static void ReportProgress(string id, double progress, Action<bool> callback) { Internal_ReportProgress(id, progress, callback); }
        public static void ReportScore(long score, string board, Action<bool> callback) { Internal_ReportScore(score, board, callback); }
        public static void LoadScores(string category, Action<GcScoreData[]> callback) { Internal_LoadScores(category, callback); }

        public static void ResetAllAchievements(Action<bool> callback)
        {
            s_ResetAchievementsCallback = callback;
            Internal_ResetAllAchievements();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadFriends(object callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievementDescriptions(object callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievements(object callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportProgress(string id, double progress, object callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportScore(long score, string category, object callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadScores(string category, object callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadUsers(string[] userIds, object callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowDefaultAchievementBanner(bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);

        // The answers of the native module.

        static void AuthenticateCallbackWrapper(int result, string error)
        {
            lastAuthenticationSucceeded = result == 1;
            lastAuthenticationError = error;
            if (s_AuthenticateCallback != null)
                s_AuthenticateCallback(result == 1, error);
        }

        static void ClearFriends(int size) { friends = new GcUserProfileData[size]; }
        static void SetFriends(GcUserProfileData data, int number) { friends[number] = data; }
        static void SetFriendImage(Texture2D texture, int number) { friends[number].image = texture; }

        static void TriggerFriendsCallbackWrapper(Action<bool> callback, int result)
        {
            if (callback != null)
                callback(result == 1);
        }

        static void ClearUsers(int size) { users = new GcUserProfileData[size]; }
        static void SetUser(GcUserProfileData data, int number) { users[number] = data; }
        static void SetUserImage(Texture2D texture, int number) { users[number].image = texture; }

        static void TriggerUsersCallbackWrapper(Action<GcUserProfileData[]> callback)
        {
            if (callback != null)
                callback(users);
        }

        static void ClearAchievementDescriptions(int size) { achievementDescriptions = new GcAchievementDescriptionData[size]; }
        static void SetAchievementDescription(GcAchievementDescriptionData data, int number) { achievementDescriptions[number] = data; }
        static void SetAchievementDescriptionImage(Texture2D texture, int number) { achievementDescriptions[number].m_Image = texture; }

        static void TriggerAchievementDescriptionCallback(Action<GcAchievementDescriptionData[]> callback)
        {
            if (callback != null)
                callback(achievementDescriptions);
        }

        static void AchievementCallbackWrapper(Action<GcAchievementData[]> callback, GcAchievementData[] result)
        {
            if (callback != null)
                callback(result);
        }

        static void ProgressCallbackWrapper(Action<bool> callback, int success)
        {
            if (callback != null)
                callback(success == 1);
        }

        static void TriggerResetAchievementCallback(int result)
        {
            if (s_ResetAchievementsCallback != null)
                s_ResetAchievementsCallback(result == 1);
        }

        static void ScoreCallbackWrapper(Action<bool> callback, int result)
        {
            if (callback != null)
                callback(result == 1);
        }

        static void ScoreLoaderCallbackWrapper(Action<GcScoreData[]> callback, GcScoreData[] result)
        {
            if (callback != null)
                callback(result);
        }

        static void LeaderboardCallbackWrapper(Action<bool> callback, int result)
        {
            if (callback != null)
                callback(result == 1);
        }
    }

    // A script leaderboard: the native leaderboard behind it is kept in the
    // first field, which the native side writes; its methods are called by
    // the native module as the scores arrive.
    [StructLayout(LayoutKind.Sequential)]
    public class GcLeaderboard
    {
        IntPtr m_InternalLeaderboard;

        public GcScoreData[] scores = new GcScoreData[0];
        public GcScoreData localScore;
        public bool hasLocalScore;
        public uint maxRange;
        public string title;

        public void LoadScores(string category, int from, int count, string[] userIDs, int playerScope, int timeScope,
                               Action<bool> callback)
        {
            Internal_LoadScores(category, from, count, userIDs, playerScope, timeScope, callback);
        }

        public bool IsLoading() { return m_InternalLeaderboard != IntPtr.Zero && Loading(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, string[] userIDs, int playerScope,
                                                 int timeScope, object callback);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool Loading();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Dispose();

        void SetScores(GcScoreData[] data) { scores = data; }

        void SetLocalScore(GcScoreData data)
        {
            localScore = data;
            hasLocalScore = true;
        }

        // The maximum range arrives boxed as an unsigned 32-bit integer.
        void SetMaxRange(object boxedMaxRange) { maxRange = (uint)boxedMaxRange; }
        void SetTitle(string value) { title = value; }
    }
}
