#include "Runtime/Mono/MonoStackTrace.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char* const kNativeWarning = "warned from native code";
const char* const kNativeFile = "Native/Logger.cpp";
const int kNativeLine = 12;

// Behind KavexNativeTests.StackTraceProbe::LogFromNative.
void StackTraceProbeLogFromNative(int flags)
{
    DebugStringToFile(kNativeWarning, 0, kNativeFile, kNativeLine, static_cast<LogMessageFlags>(flags));
}

std::vector<ManagedStackFrame> s_CapturedFrames;

// Behind KavexNativeTests.StackTraceProbe::CaptureNativeStack: what the
// native stack-trace tools make of the stack here.
void StackTraceProbeCaptureNativeStack()
{
    SavedStacktrace saved;
    GetStacktrace(saved, 64, 0);
    dynamic_array<ManagedStackFrame> frames = GetManagedStacktraceDetails(saved);
    s_CapturedFrames.assign(frames.begin(), frames.end());
}

void RegisterStackTraceProbeCalls()
{
    static bool registered = false;
    if (registered)
        return;
    mono_add_internal_call("KavexNativeTests.StackTraceProbe::LogFromNative",
                           reinterpret_cast<const void*>(&StackTraceProbeLogFromNative));
    mono_add_internal_call("KavexNativeTests.StackTraceProbe::CaptureNativeStack",
                           reinterpret_cast<const void*>(&StackTraceProbeCaptureNativeStack));
    registered = true;
}

// The script line of the probe's internal call, or -1 when the call failed.
int ScriptLineOf(MonoObject* result)
{
    return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

int LogFromProbe(uint32_t flags)
{
    RegisterStackTraceProbeCalls();
    int value = static_cast<int>(flags);
    void* arguments[] = {&value};
    return ScriptLineOf(TestScripts::CallStatic("StackTraceProbe", "LogWarning", arguments, 1));
}

// The frames the native stack-trace tools name in a stack captured from
// inside a script method.
std::vector<ManagedStackFrame> CaptureFromProbe()
{
    RegisterStackTraceProbeCalls();
    s_CapturedFrames.clear();
    TestScripts::CallStatic("StackTraceProbe", "CaptureFromScript", nullptr, 0);
    return s_CapturedFrames;
}

// An address inside a script method's JIT-compiled code, and its source line.
void* AddressInScriptCode(int& line)
{
    line = -1;
    void* arguments[] = {&line};
    MonoObject* address = TestScripts::CallStatic("StackTraceProbe", "AddressInScriptCode", arguments, 1);
    return address != nullptr ? *static_cast<void**>(mono_object_unbox(address)) : nullptr;
}

struct LoggedEntry
{
    std::string message;
    std::string strippedStackTrace;
    std::string stackTrace;
    std::string file;
    int line;
    uint32_t flags;
};

std::vector<LoggedEntry> s_Entries;

void RecordEntry(const DebugStringToFileData& data, LogType, bool)
{
    s_Entries.push_back({data.message, data.strippedStackTrace, data.stackTrace, data.file, data.line,
                         static_cast<uint32_t>(data.flags)});
}

std::string LastLine(const std::string& text)
{
    const size_t newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Records every entry, gives warnings and errors script-only stack traces
// and installs the scripting host's preprocessor; puts back the previous
// preprocessor and modes afterwards.
struct ScriptStackTraceFixture
{
    ScriptStackTraceFixture() : previousPreprocessor(GetLogPreprocessor())
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            previousModes[i] = GetStackTraceLogType(static_cast<LogType>(i));
        SetStackTraceLogType(kLogTypeWarning, kStackTraceLogScriptOnly);
        SetStackTraceLogType(kLogTypeError, kStackTraceLogScriptOnly);
        RegisterLogPreprocessor(ExtractMonoStacktrace);
        s_Entries.clear();
        GlobalCallbacks::Get().logMessage.Register(RecordEntry);
    }
    ~ScriptStackTraceFixture()
    {
        GlobalCallbacks::Get().logMessage.Unregister(RecordEntry);
        RegisterLogPreprocessor(previousPreprocessor);
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(static_cast<LogType>(i), previousModes[i]);
    }

    // One warning logged natively from inside a script method.
    const LoggedEntry* LogFromScript(uint32_t flags, int& scriptLine)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, kNativeWarning);
        scriptLine = LogFromProbe(flags);
        CHECK_EQUAL(1u, s_Entries.size());
        return s_Entries.size() == 1 ? &s_Entries[0] : nullptr;
    }

    LogPreprocessor previousPreprocessor;
    StackTraceLogType previousModes[kLogTypeCount];
};

// The entry as the logging system hands it to the preprocessor.
struct PreprocessorEntry
{
    core::string stripped = "stripped";
    core::string trace = "trace";
    core::string file = kNativeFile;
    int line = kNativeLine;

    void Run(LogMessageFlags flags)
    {
        ExtractMonoStacktrace(core::string(kNativeWarning), stripped, trace, 0, file, &line, flags, 0);
    }
    void CheckUnchanged() const
    {
        CHECK_EQUAL("stripped", stripped);
        CHECK_EQUAL("trace", trace);
        CHECK_EQUAL(kNativeFile, file);
        CHECK_EQUAL(kNativeLine, line);
    }
};

// The trace opens with the internal call the script made, then the script
// method with its location.
const char* const kProbeFrame = "KavexNativeTests.StackTraceProbe:LogFromNative (Int32)\n"
                                "KavexNativeTests.StackTraceProbe:LogWarning (Int32) (at ";
const char* const kProbeSource = "NativeTests/StackTraces.cs";
} // namespace

INTEGRATION_TEST_SUITE(MonoStackTrace)
{
    TEST_FIXTURE(ScriptStackTraceFixture, NativeWarningUnderAScript_MovesToTheScriptLine_KeepsTheNativeLocation)
    {
        int scriptLine = 0;
        const LoggedEntry* entry = LogFromScript(kLogFlagScriptingWarning, scriptLine);
        if (entry == nullptr)
            return;
        CHECK(scriptLine > 0);
        CHECK(EndsWith(entry->file, kProbeSource));
        CHECK_EQUAL(scriptLine, entry->line);
        CHECK_EQUAL(0u, entry->stackTrace.find(kProbeFrame));
        CHECK_EQUAL("[Native/Logger.cpp line 12]", LastLine(entry->stackTrace));
        // The stripped trace is the post-processed one: every line ends with
        // a newline, the native location included.
        CHECK_EQUAL(0u, entry->strippedStackTrace.find(kProbeFrame));
        CHECK(EndsWith(entry->strippedStackTrace, "\n[Native/Logger.cpp line 12]\n"));
        core::string processed;
        PostprocessStacktrace(entry->stackTrace.c_str(), processed);
        CHECK_EQUAL(processed.c_str(), entry->strippedStackTrace);
    }

    TEST_FIXTURE(ScriptStackTraceFixture, EntryFromScript_MovesToTheScriptLine_WithoutTheNativeLocation)
    {
        int scriptLine = 0;
        const LoggedEntry* entry = LogFromScript(kLogFlagScriptingWarning | kLogFlagFromScript, scriptLine);
        if (entry == nullptr)
            return;
        CHECK(EndsWith(entry->file, kProbeSource));
        CHECK_EQUAL(scriptLine, entry->line);
        CHECK_EQUAL(0u, entry->stackTrace.find(kProbeFrame));
        CHECK(entry->stackTrace.find('[') == std::string::npos);
        CHECK(entry->strippedStackTrace.find('[') == std::string::npos);
    }

    TEST_FIXTURE(ScriptStackTraceFixture, EntryWithoutStackTrace_IsLeftAsLogged)
    {
        int scriptLine = 0;
        const LoggedEntry* entry = LogFromScript(kLogFlagScriptingWarning | kLogFlagNoStackTrace, scriptLine);
        if (entry == nullptr)
            return;
        CHECK_EQUAL(kNativeFile, entry->file);
        CHECK_EQUAL(kNativeLine, entry->line);
        CHECK_EQUAL("", entry->stackTrace);
        CHECK_EQUAL("", entry->strippedStackTrace);
    }

    // Called directly, as the logging system would: the flag, a native
    // stack without script frames and a thread without a domain each leave
    // every field as it came.
    TEST(Preprocessor_NoStackTraceFlag_LeavesTheEntry)
    {
        PreprocessorEntry entry;
        entry.Run(kLogFlagScriptingWarning | kLogFlagNoStackTrace);
        entry.CheckUnchanged();
    }

    TEST(Preprocessor_NoManagedFrameOnTheStack_LeavesTheEntry)
    {
        CHECK(mono_domain_get() != nullptr);
        CHECK(mono_method_get_last_managed() == nullptr);
        PreprocessorEntry entry;
        entry.Run(kLogFlagScriptingWarning);
        entry.CheckUnchanged();
    }

    TEST(Preprocessor_ThreadNotAttached_LeavesTheEntry_AndNamesNoFrame)
    {
        int line = 0;
        void* managedAddress = AddressInScriptCode(line);
        ManagedStackFrame frame;
        CHECK(TryGetManagedStackFrameDetails(managedAddress, frame));

        PreprocessorEntry entry;
        bool hadDomain = true;
        bool named = true;
        std::thread unattached(
            [&]
            {
                hadDomain = mono_domain_get() != nullptr;
                entry.Run(kLogFlagScriptingWarning);
                ManagedStackFrame frame;
                named = TryGetManagedStackFrameDetails(managedAddress, frame);
            });
        unattached.join();
        CHECK(!hadDomain);
        entry.CheckUnchanged();
        CHECK(!named);
    }

    // The native stack-trace tools name the script frames of a native
    // stack. The system's backtrace does not unwind through JIT-compiled
    // code, so the innermost one is all it reaches: the wrapper through
    // which the script called native code.
    TEST(ManagedFrameDetails_NativeStack_NamesTheInternalCallsWrapper)
    {
        const std::vector<ManagedStackFrame> frames = CaptureFromProbe();
        CHECK(!frames.empty());
        if (frames.empty())
            return;
        CHECK_EQUAL("CaptureNativeStack", frames[0].methodName);
        CHECK_EQUAL("(wrapper managed-to-native) KavexNativeTests.StackTraceProbe:CaptureNativeStack ()",
                    frames[0].fullMethodName);
        CHECK_EQUAL("Assembly-CSharp-NativeTests", frames[0].imageName);
        // A wrapper has no source.
        CHECK_EQUAL("", frames[0].sourceFile);
        CHECK_EQUAL(0, frames[0].lineNumber);
    }

    TEST(ManagedFrameDetails_ScriptCode_NamesTheMethodAndItsSourceLine)
    {
        int scriptLine = 0;
        void* address = AddressInScriptCode(scriptLine);
        ManagedStackFrame frame;
        CHECK(TryGetManagedStackFrameDetails(address, frame));
        CHECK_EQUAL("AddressInScriptCode", frame.methodName);
        CHECK_EQUAL("KavexNativeTests.StackTraceProbe:AddressInScriptCode (int&)", frame.fullMethodName);
        CHECK_EQUAL("Assembly-CSharp-NativeTests", frame.imageName);
        CHECK(EndsWith(frame.sourceFile.c_str(), kProbeSource));
        CHECK(scriptLine > 0);
        CHECK_EQUAL(scriptLine, frame.lineNumber);

        ManagedStackFrame untouched;
        untouched.methodName = "kept";
        CHECK(!TryGetManagedStackFrameDetails(reinterpret_cast<void*>(&StackTraceProbeCaptureNativeStack), untouched));
        CHECK_EQUAL("kept", untouched.methodName);
    }

    PARAMETRIC_TEST_SOURCE(PostprocessStacktrace_DropsTheLoggingFrames, (const char*, const char*))
    {
        testCase.WithName("logging frames")
            .WithValues("KavexEngine.Debug:Log (Object)\nKavexEngine.DebugLogHandler:Internal_Log (Int32)\nA:B () (at "
                        "/s/A.cs:3)\n",
                        "A:B () (at /s/A.cs:3)\n");
        testCase.WithName("last line without newline").WithValues("A:B ()\n\n[F line 12]", "A:B ()\n[F line 12]\n");
        testCase.WithName("empty").WithValues("", "");
    }
    PARAMETRIC_TEST(PostprocessStacktrace_DropsTheLoggingFrames, (const char* trace, const char* expected))
    {
        core::string processed("before");
        PostprocessStacktrace(trace, processed);
        CHECK_EQUAL(expected, processed);
    }

    TEST_FIXTURE(ScriptStackTraceFixture, ExceptionDescription_ThrownException_GivesTracesFileAndLine)
    {
        MonoObject* instance = mono_object_new(mono_domain_get(), TestScripts::GetClass("Thrower"));
        MonoObject* raised = nullptr;
        mono_runtime_invoke(TestScripts::GetMethod("Thrower", "Throw", 0), instance, nullptr, &raised);
        CHECK(raised != nullptr);
        StackTraceInfo info;
        scripting_stack_trace_info_for(reinterpret_cast<ScriptingExceptionPtr>(raised), info);
        CHECK_EQUAL("InvalidOperationException: Thrower.Throw failed", info.message);
        CHECK_EQUAL(0u, info.stackTrace.find("KavexNativeTests.Thrower:Throw () (at "));
        core::string processed;
        PostprocessStacktrace(info.stackTrace.c_str(), processed);
        CHECK_EQUAL(processed, info.processedStackTrace);
        CHECK(EndsWith(info.file.c_str(), "NativeTests/Exceptions.cs"));
        CHECK(info.line > 0);
        CHECK_EQUAL(0, info.errorNum);
        CHECK(s_Entries.empty());
    }

    TEST(ExceptionDescription_EmptyTrace_GivesNoLocation)
    {
        StackTraceInfo info;
        info.processedStackTrace = "old";
        info.file = "old";
        info.line = 5;
        MonoException* unthrown =
            Scripting::CreateManagedException("System", "InvalidOperationException", "never thrown");
        scripting_stack_trace_info_for(unthrown, info);
        CHECK_EQUAL("InvalidOperationException: never thrown", info.message);
        CHECK_EQUAL("", info.stackTrace);
        CHECK_EQUAL("", info.processedStackTrace);
        CHECK_EQUAL("", info.file);
        CHECK_EQUAL(-1, info.line);
    }

    TEST_FIXTURE(ScriptStackTraceFixture, ExceptionDescription_DescriberThrows_OneErrorAndTheRecordUntouched)
    {
        const char* const kError = "Couldn't extract exception string from exception (another exception of class "
                                   "'NullReferenceException' was thrown while processing the stack trace)";
        MonoObject* undescribable = TestScripts::CallStatic("UndescribableException", "Make", nullptr, 0);
        CHECK(undescribable != nullptr);
        StackTraceInfo info;
        info.message = "kept";
        info.stackTrace = "kept trace";
        info.line = 7;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kError);
        scripting_stack_trace_info_for(reinterpret_cast<ScriptingExceptionPtr>(undescribable), info);
        CHECK_EQUAL(1u, s_Entries.size());
        if (!s_Entries.empty())
        {
            CHECK_EQUAL(kError, s_Entries[0].message);
            CHECK_EQUAL("Runtime/ScriptingBackend/Mono/ScriptingApi_Mono", s_Entries[0].file);
            CHECK_EQUAL(static_cast<uint32_t>(kLogFlagError), s_Entries[0].flags);
        }
        CHECK_EQUAL("kept", info.message);
        CHECK_EQUAL("kept trace", info.stackTrace);
        CHECK_EQUAL(7, info.line);
    }
}

namespace
{
// What the native walk and the managed StackTraceUtility each make of one
// log entry, from the same stack.
struct TracePair
{
    bool walked = false;
    std::string nativeStripped, nativeTrace, nativeFile;
    std::string managedStripped, managedTrace, managedFile;
    int nativeLine = 0;
    int managedLine = 0;
};

std::mutex s_TracePairsMutex;
std::vector<TracePair> s_TracePairs;

void CompareTracesPreprocessor(const core::string& condition, core::string& strippedStackTrace,
                               core::string& stackTrace, int errorNum, core::string& file, int* line,
                               LogMessageFlags mode, int instanceID)
{
    TracePair pair;
    core::string stripped, trace, entryFile(file);
    int entryLine = *line;
    ExtractMonoStacktraceWithManagedCode(condition, stripped, trace, errorNum, entryFile, &entryLine, mode, instanceID);
    pair.managedStripped = stripped.c_str();
    pair.managedTrace = trace.c_str();
    pair.managedFile = entryFile.c_str();
    pair.managedLine = entryLine;

    core::string walkedTrace;
    pair.walked = ExtractNativeStackTrace(walkedTrace);
    ExtractMonoStacktrace(condition, strippedStackTrace, stackTrace, errorNum, file, line, mode, instanceID);
    pair.nativeStripped = strippedStackTrace.c_str();
    pair.nativeTrace = stackTrace.c_str();
    pair.nativeFile = file.c_str();
    pair.nativeLine = *line;

    std::lock_guard<std::mutex> lock(s_TracePairsMutex);
    s_TracePairs.push_back(pair);
}

// What every shape logs, from script code or from its internal calls.
const char* const kShapeLog = "shape";

// Behind KavexNativeTests.StackTraceShapes::LogFromInternalCall.
void StackTraceShapesLogFromInternalCall(int)
{
    DebugStringToFile(kShapeLog, 0, kNativeFile, kNativeLine, kLogFlagLog);
}

// Behind KavexNativeTests.InstanceCalls::LogFromInstance.
void InstanceCallsLogFromInstance(MonoObject*, MonoString*)
{
    DebugStringToFile(kShapeLog, 0, kNativeFile, kNativeLine, kLogFlagLog);
}

// Every log type gets script-only traces from CompareTracesPreprocessor;
// the previous preprocessor and modes come back afterwards.
struct TraceComparisonFixture
{
    TraceComparisonFixture() : previousPreprocessor(GetLogPreprocessor())
    {
        static bool registered = false;
        if (!registered)
        {
            mono_add_internal_call("KavexNativeTests.StackTraceShapes::LogFromInternalCall",
                                   reinterpret_cast<const void*>(&StackTraceShapesLogFromInternalCall));
            mono_add_internal_call("KavexNativeTests.InstanceCalls::LogFromInstance",
                                   reinterpret_cast<const void*>(&InstanceCallsLogFromInstance));
            registered = true;
        }
        for (int i = 0; i < kLogTypeCount; ++i)
        {
            previousModes[i] = GetStackTraceLogType(static_cast<LogType>(i));
            SetStackTraceLogType(static_cast<LogType>(i), kStackTraceLogScriptOnly);
        }
        RegisterLogPreprocessor(CompareTracesPreprocessor);
        s_TracePairs.clear();
    }
    ~TraceComparisonFixture()
    {
        RegisterLogPreprocessor(previousPreprocessor);
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(static_cast<LogType>(i), previousModes[i]);
    }

    LogPreprocessor previousPreprocessor;
    StackTraceLogType previousModes[kLogTypeCount];
};
} // namespace

INTEGRATION_TEST_SUITE(MonoStackTraceNativeWalk)
{
    // Each StackTraceShapes method logs one line from another shape of
    // stack; the second value says whether the native walk describes it
    // (false: the managed StackTraceUtility gives the trace).
    PARAMETRIC_TEST_SOURCE(NativeTrace_EqualsTheManagedOne, (const char*, bool))
    {
        const struct
        {
            const char* shape;
            bool walked;
        } kShapes[] = {
            {"Plain", true},
            {"NestedWithParameters", true},
            {"Pointers", true},
            {"GenericTypeOfValue", false},
            {"GenericTypeOfReference", false},
            {"GenericNestedType", false},
            {"GenericMethodOfValue", true},
            {"GenericMethodOfReference", false},
            {"Iterator", true},
            {"Lambda", true},
            {"MulticastDelegate", true},
            {"ThroughCoreLibrary", false},
            {"ThroughCoreLibraryGenericType", false},
            {"ThroughReflection", true},
            {"StaticConstructor", true},
            {"InternalCall", true},
            {"InstanceInternalCall", true},
            {"InCatchBlock", true},
            {"WorkerThread", true},
            {"Interface", false},
            {"ValueTypeMethod", true},
            {"CallsSynchronized", true},
            {"Deep", true},
        };
        for (const auto& shape : kShapes)
            testCase.WithName(shape.shape).WithValues(shape.shape, shape.walked);
    }
    PARAMETRIC_TEST(NativeTrace_EqualsTheManagedOne, (const char* shape, bool walked))
    {
        TraceComparisonFixture fixture;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, kShapeLog);
        TestScripts::CallStatic("StackTraceShapes", shape, nullptr, 0);
        std::lock_guard<std::mutex> lock(s_TracePairsMutex);
        CHECK_EQUAL(1u, s_TracePairs.size());
        if (s_TracePairs.size() != 1)
            return;
        const TracePair& pair = s_TracePairs[0];
        CHECK_EQUAL(walked, pair.walked);
        CHECK(!pair.managedTrace.empty());
        CHECK_EQUAL(pair.managedTrace, pair.nativeTrace);
        CHECK_EQUAL(pair.managedStripped, pair.nativeStripped);
        CHECK_EQUAL(pair.managedFile, pair.nativeFile);
        CHECK_EQUAL(pair.managedLine, pair.nativeLine);
    }
}

namespace
{
const char* const kTestProjectFolder = "/project/";

// StackTraceUtility's project folder is kTestProjectFolder for the test and
// comes back afterwards.
struct ProjectFolderFixture
{
    ProjectFolderFixture()
    {
        MonoClass* utility = mono_method_get_class(GetCoreScriptingClasses().setProjectFolder.method);
        MonoClassField* field = mono_class_get_field_from_name(utility, "s_ProjectFolder");
        MonoString* previous = nullptr;
        mono_field_static_get_value(mono_class_vtable(mono_domain_get(), utility), field, &previous);
        previousFolder = MonoStringToCpp(previous);
        SetFolder(kTestProjectFolder);
    }
    ~ProjectFolderFixture() { SetFolder(previousFolder.c_str()); }

    static void SetFolder(const char* folder)
    {
        ScriptingInvocation invocation(GetCoreScriptingClasses().setProjectFolder);
        invocation.AddString(folder);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }

    core::string previousFolder;
};
} // namespace

INTEGRATION_TEST_SUITE(MonoStackTracePostprocess)
{
    PARAMETRIC_TEST_SOURCE(PostprocessStacktrace_EqualsTheManagedOne, (const char*))
    {
        testCase.WithName("path in the project").WithValues("A:B () (at /project/Assets/A.cs:3)\n");
        testCase.WithName("path outside").WithValues("A:B () (at /other/project/A.cs:3)\n");
        testCase.WithName("only the first marker counts")
            .WithValues("A:B (at /x) () (at /project/A.cs:3)\nC:D () (at /project/(at /project/C.cs:1)\n");
        testCase.WithName("the folder without its slash").WithValues("A:B () (at /project\nA:B () (at /project/");
        testCase.WithName("logging frames, empty lines, carriage returns")
            .WithValues("KavexEngine.Debug:Log (Object)\n\n\nKavexEngine.DebugLogHandler:X ()\r\nKavexEngine."
                        "StackTraceUtility:Y ()\nKavexEngine.DebugX:Log ()\nKavexEngine.Debug :Log ()\n A:B ()\r\n");
        testCase.WithName("native location without newline").WithValues("A:B ()\n[Native/File.cpp line 3]");
        testCase.WithName("empty").WithValues("");
        testCase.WithName("newlines only").WithValues("\n\n");
    }
    PARAMETRIC_TEST(PostprocessStacktrace_EqualsTheManagedOne, (const char* trace))
    {
        ProjectFolderFixture folder;
        core::string managed("before"), native("before");
        PostprocessStacktraceWithManagedCode(trace, managed);
        PostprocessStacktrace(trace, native);
        CHECK_EQUAL(managed, native);
    }

    TEST_FIXTURE(ProjectFolderFixture, PostprocessStacktrace_ProjectPath_BecomesRelative)
    {
        core::string processed;
        PostprocessStacktrace("A:B () (at /project/Assets/A.cs:3)", processed);
        CHECK_EQUAL("A:B () (at Assets/A.cs:3)\n", processed);
    }
}
