using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    public enum RuntimePlatform
    {
        OSXEditor = 0,
        OSXPlayer = 1,
        WindowsPlayer = 2,
        OSXWebPlayer = 3,
        OSXDashboardPlayer = 4,
        WindowsWebPlayer = 5,
        WindowsEditor = 7,
        IPhonePlayer = 8,
        Android = 11,
        LinuxPlayer = 13,
        LinuxEditor = 16,
        WebGLPlayer = 17
    }

    public enum SystemLanguage
    {
        Afrikaans = 0,
        English = 10,
        French = 14,
        German = 15,
        Unknown = 42
    }

    public enum ThreadPriority
    {
        Low = 0,
        BelowNormal = 1,
        Normal = 2,
        High = 4
    }

    public enum StackTraceLogType
    {
        None = 0,
        ScriptOnly = 1,
        Full = 2
    }

    public enum NetworkReachability
    {
        NotReachable = 0,
        ReachableViaCarrierDataNetwork = 1,
        ReachableViaLocalAreaNetwork = 2
    }

    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2
    }

    public enum ApplicationInstallMode
    {
        Unknown = 0,
        Store = 1,
        DeveloperBuild = 2,
        Adhoc = 3,
        Enterprise = 4,
        Editor = 5
    }

    public enum ApplicationSandboxType
    {
        Unknown = 0,
        NotSandboxed = 1,
        Sandboxed = 2,
        SandboxBroken = 3
    }

    // The persistent listeners of the script event system call their
    // methods through the engine.
    public static partial class WeakListenerBindings
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeCallbacks(object inst, int gchandle, object[] parameters);
    }

    // The running player as scripts see it.
    public partial class Application
    {
        public delegate void LogCallback(string condition, string stackTrace, LogType type);
        public delegate void AdvertisingIdentifierCallback(string advertisingId, bool trackingEnabled, string errorMessage);

        static LogCallback s_LogCallbackHandler;
        static volatile LogCallback s_LogCallbackHandlerThreaded;

        public static event LogCallback logMessageReceived
        {
            add
            {
                s_LogCallbackHandler += value;
                SetLogCallbackDefined(true);
            }
            remove { s_LogCallbackHandler -= value; }
        }

        public static event LogCallback logMessageReceivedThreaded
        {
            add
            {
                s_LogCallbackHandlerThreaded += value;
                SetLogCallbackDefined(true);
            }
            remove { s_LogCallbackHandlerThreaded -= value; }
        }

        // Called by the engine for every log message; handlers of the main
        // thread's event run only for the main thread's messages.
        static void CallLogCallback(string logString, string stackTrace, LogType type, bool invokedOnMainThread)
        {
            if (invokedOnMainThread)
            {
                LogCallback handler = s_LogCallbackHandler;
                if (handler != null)
                    handler(logString, stackTrace, type);
            }
            LogCallback threaded = s_LogCallbackHandlerThreaded;
            if (threaded != null)
                threaded(logString, stackTrace, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Unload();

        public static extern bool isLoadingLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevelByName(string levelName);

        public static extern int streamedBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isFocused { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isEditor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isWebPlayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern RuntimePlatform platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GetBuildTags();
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetBuildTags(string[] buildTags);

        public static extern string buildGUID { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool isBatchmode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool isTestRun { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal static extern bool isHumanControllingUs { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool HasARGV(string name);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string GetValueForARGV(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string streamingAssetsPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string temporaryCachePath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(functionName);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ExternalCall(string script);

        public static extern string kavexVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string version { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string installerName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string identifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern ApplicationInstallMode installMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern ApplicationSandboxType sandboxType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string productName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string companyName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string cloudProjectId { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback delegateMethod);

        public static extern bool webSecurityEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string webSecurityHostUrl { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void ForceCrash(int mode);

        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern SystemLanguage systemLanguage { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetLogCallbackDefined(bool defined);

        public static extern StackTraceLogType stackTraceLogType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern StackTraceLogType GetStackTraceLogType(LogType logType);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetStackTraceLogType(LogType logType, StackTraceLogType stackTraceType);

        public static extern ThreadPriority backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern NetworkReachability internetReachability { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(UserAuthorization mode);

        internal static extern bool submitAnalytics { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
