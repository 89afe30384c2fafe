#include "Runtime/Mono/MonoStackTrace.h"

#include <string.h>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/NumberConversion.h"

namespace
{
// Whether the scripting manager is there to serve the managed calls.
bool StackTraceScriptingManagerExists()
{
    return GetScriptingManagerPtr() != nullptr;
}

// The runtime's record of one JIT-compiled method starts with the method.
MonoMethod* JitInfoMethod(MonoJitInfo* jitInfo)
{
    return *reinterpret_cast<MonoMethod**>(jitInfo);
}

// The classes whose frames a log trace leaves out (StackTraceUtility's
// IsLoggingType), found beside StackTraceUtility in the core module.
struct StackTraceLoggingClasses
{
    MonoClass* stackTraceUtility = nullptr;
    MonoClass* debug = nullptr;
    MonoClass* debugLogHandler = nullptr;

    bool Has(MonoClass* klass) const
    {
        return klass == stackTraceUtility || klass == debug || klass == debugLogHandler;
    }
};

// False when the core module is not there or lacks one of the classes.
bool FindLoggingClasses(StackTraceLoggingClasses& classes)
{
    const ScriptingMethodPtr extract = GetCoreScriptingClasses().extractStackTrace;
    if (extract.IsNull())
        return false;
    classes.stackTraceUtility = mono_method_get_class(extract.method);
    MonoImage* image = mono_class_get_image(classes.stackTraceUtility);
    const char* nameSpace = mono_class_get_namespace(classes.stackTraceUtility);
    classes.debug = mono_class_from_name(image, nameSpace, "Debug");
    classes.debugLogHandler = mono_class_from_name(image, nameSpace, "DebugLogHandler");
    return classes.debug != nullptr && classes.debugLogHandler != nullptr;
}

const char* const kProjectFolderField = "s_ProjectFolder";

// The folder StackTraceUtility.SetProjectFolder was given ("" before it ran);
// false when the field cannot be read.
bool ReadProjectFolder(MonoClass* stackTraceUtility, core::string& folder)
{
    MonoClassField* field = mono_class_get_field_from_name(stackTraceUtility, kProjectFolderField);
    MonoDomain* domain = mono_domain_get();
    if (field == nullptr || domain == nullptr)
        return false;
    MonoVTable* vtable = mono_class_vtable(domain, stackTraceUtility);
    if (vtable == nullptr)
        return false;
    MonoString* value = nullptr;
    mono_field_static_get_value(vtable, field, &value);
    folder = MonoStringToCpp(value);
    return true;
}

// Type.FullName of a class that is no generic instance: the namespace, then
// the nesting classes outward in, joined by '+'.
void AppendClassFullName(MonoClass* klass, core::string& text)
{
    MonoClass* outer = mono_class_get_nesting_type(klass);
    if (outer != nullptr)
    {
        AppendClassFullName(outer, text);
        text += '+';
    }
    else
    {
        const char* nameSpace = mono_class_get_namespace(klass);
        if (nameSpace != nullptr && *nameSpace != '\0')
        {
            text += nameSpace;
            text += '.';
        }
    }
    text += mono_class_get_name(klass);
}

// Type.Name of a parameter type: its class's own name, which holds the
// generic arity and the array and pointer marks ("List`1", "Int32[,]",
// "Byte**", "T"), and '&' for a by-reference parameter.
void AppendTypeName(MonoType* type, core::string& text)
{
    MonoClass* klass = mono_class_from_mono_type(type);
    char* ilName = mono_type_get_name(type);
    if (klass != nullptr)
        text += mono_class_get_name(klass);
    if (ilName != nullptr)
    {
        const size_t length = strlen(ilName);
        if (length > 0 && ilName[length - 1] == '&')
            text += '&';
        mono_kavex_g_free(ilName);
    }
}

// How the managed StackTrace treats the frame of a method, by the kind of
// wrapper the runtime names it with ("(wrapper <kind>) ...").
enum FrameKind
{
    kFrameMethod,         // no wrapper, or a managed-to-native one: shown
    kFrameLeftOut,        // the runtime's other wrappers (runtime-invoke, delegate-invoke, ...)
    kFrameNotDescribable, // a dynamic method: the walk cannot name it as reflection does
};

FrameKind ClassifyFrame(MonoMethod* method)
{
    static const char kWrapper[] = "(wrapper ";
    static const char kManagedToNative[] = "(wrapper managed-to-native) ";
    static const char kDynamicMethod[] = "(wrapper dynamic-method) ";
    char* name = mono_method_full_name(method, 0);
    FrameKind kind = kFrameMethod;
    if (name == nullptr)
        kind = kFrameNotDescribable;
    else if (strncmp(name, kWrapper, sizeof(kWrapper) - 1) != 0 ||
             strncmp(name, kManagedToNative, sizeof(kManagedToNative) - 1) == 0)
        kind = kFrameMethod;
    else if (strncmp(name, kDynamicMethod, sizeof(kDynamicMethod) - 1) == 0)
        kind = kFrameNotDescribable;
    else
        kind = kFrameLeftOut;
    mono_kavex_g_free(name);
    return kind;
}

struct NativeStackWalk
{
    StackTraceLoggingClasses logging;
    MonoDomain* domain = nullptr;
    core::string text;
    // Cleared at the first frame the walk cannot describe as the managed
    // StackTrace does; the walk stops there.
    bool exact = true;
};

// One line of the trace for the frame of `method` at `nativeOffset` into its
// code, as StackTraceUtility.FormatFrames writes it.
mono_bool DescribeFrame(MonoMethod* method, int32_t nativeOffset, int32_t, mono_bool, void* data)
{
    NativeStackWalk& walk = *static_cast<NativeStackWalk*>(data);
    MonoClass* klass = mono_method_get_class(method);
    if (klass == nullptr || walk.logging.Has(klass))
        return false;
    const FrameKind kind = ClassifyFrame(method);
    if (kind == kFrameLeftOut)
        return false;
    // A generic instance's FullName names its arguments' assemblies.
    if (kind == kFrameNotDescribable || mono_class_is_inflated(klass))
    {
        walk.exact = false;
        return true;
    }

    core::string& text = walk.text;
    AppendClassFullName(klass, text);
    text += ':';
    text += mono_method_get_name(method);
    text += " (";
    if (MonoMethodSignature* signature = mono_method_signature(method))
    {
        void* iterator = nullptr;
        bool first = true;
        while (MonoType* parameter = mono_signature_get_params(signature, &iterator))
        {
            if (!first)
                text += ", ";
            first = false;
            AppendTypeName(parameter, text);
        }
    }
    text += ')';
    MonoDebugSourceLocation* location =
        mono_debug_lookup_source_location(method, static_cast<uint32_t>(nativeOffset), walk.domain);
    // The walk names a generic method's instance, but code shared between
    // instances keeps its source lines under the shared method, which the
    // walk does not give: without a location here the managed trace may
    // still have one.
    if (location == nullptr && kavex_mono_method_is_inflated(method))
    {
        walk.exact = false;
        return true;
    }
    if (location != nullptr)
    {
        if (location->source_file != nullptr && *location->source_file != '\0')
        {
            text += " (at ";
            for (const char* c = location->source_file; *c != '\0'; ++c)
                text += *c == '\\' ? '/' : *c;
            text += ':';
            text += IntToString(static_cast<int>(location->row));
            text += ')';
        }
        mono_debug_free_source_location(location);
    }
    text += '\n';
    return false;
}

bool StartsWith(const char* text, size_t length, const core::string& start)
{
    return length >= start.size() && memcmp(text, start.c_str(), start.size()) == 0;
}
} // namespace

bool ExtractNativeStackTrace(core::string& stackTrace)
{
    NativeStackWalk walk;
    walk.domain = mono_domain_get();
    if (walk.domain == nullptr || !StackTraceScriptingManagerExists() || !FindLoggingClasses(walk.logging))
        return false;
    mono_stack_walk(DescribeFrame, &walk);
    if (!walk.exact)
        return false;
    stackTrace = walk.text;
    return true;
}

namespace
{
// StackTraceUtility.RelativeLocation: a path at the line's first "(at " that
// starts with the project folder loses that start.
void AppendRelativeLocation(const char* line, size_t length, const core::string& folder, core::string& out)
{
    static const char kMarker[] = "(at ";
    const size_t markerLength = sizeof(kMarker) - 1;
    if (!folder.empty())
    {
        for (size_t at = 0; at + markerLength <= length; ++at)
        {
            if (memcmp(line + at, kMarker, markerLength) != 0)
                continue;
            const size_t path = at + markerLength;
            if (length - path >= folder.size() && memcmp(line + path, folder.c_str(), folder.size()) == 0)
            {
                out.append(line, path);
                out.append(line + path + folder.size(), length - path - folder.size());
                return;
            }
            break;
        }
    }
    out.append(line, length);
}

// StackTraceUtility.PostprocessStacktrace(stackTrace, 1) without running it;
// false when the core module does not hold what it reads.
bool PostprocessStacktraceNatively(const char* stackTrace, core::string& processed)
{
    StackTraceLoggingClasses logging;
    core::string folder;
    if (!FindLoggingClasses(logging) || !ReadProjectFolder(logging.stackTraceUtility, folder))
        return false;
    core::string loggingLineStarts[3];
    MonoClass* const loggingClasses[3] = {logging.debug, logging.debugLogHandler, logging.stackTraceUtility};
    for (int i = 0; i < 3; ++i)
    {
        AppendClassFullName(loggingClasses[i], loggingLineStarts[i]);
        loggingLineStarts[i] += ':';
    }

    core::string result;
    const char* line = stackTrace != nullptr ? stackTrace : "";
    for (;;)
    {
        const char* end = strchr(line, '\n');
        const size_t length = end != nullptr ? static_cast<size_t>(end - line) : strlen(line);
        bool keep = length != 0;
        for (int i = 0; keep && i < 3; ++i)
            keep = !StartsWith(line, length, loggingLineStarts[i]);
        if (keep)
        {
            AppendRelativeLocation(line, length, folder, result);
            result += '\n';
        }
        if (end == nullptr)
            break;
        line = end + 1;
    }
    processed = result;
    return true;
}
} // namespace

namespace
{
// The log trace and its post-processed form, from the native walk, or the
// managed StackTraceUtility when `managed` is set or the walk cannot
// describe the stack.
void ExtractStacktrace(bool managed, core::string& strippedStackTrace, core::string& stackTrace, core::string& file,
                       int* line, LogMessageFlags mode)
{
    if ((mode & kLogFlagNoStackTrace) != 0 || !IsMonoInitialized() || mono_domain_get() == nullptr ||
        mono_method_get_last_managed() == nullptr)
        return;
    if (!StackTraceScriptingManagerExists())
        return;
    const ScriptingMethodPtr extract = GetCoreScriptingClasses().extractStackTrace;
    if (extract.IsNull())
        return;

    core::string trace;
    if (managed || !ExtractNativeStackTrace(trace))
    {
        ScriptingInvocation invocation(extract);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr managedTrace = invocation.Invoke(&exception);
        if (exception != nullptr)
        {
            printf_console("Failed to extract mono stacktrace from Log message\n");
            return;
        }
        trace = MonoStringToCpp(reinterpret_cast<MonoString*>(managedTrace));
    }
    stackTrace = trace;
    if (stackTrace.empty())
        return;

    const int nativeLine = *line;
    const core::string nativeFile(file);
    ExceptionToLineAndPath(stackTrace, *line, file);
    // Built by concatenation rather than a formatting buffer, so a deep
    // managed stack keeps its end and the native location.
    if ((mode & kLogFlagFromScript) == 0)
    {
        stackTrace += "\n[";
        stackTrace += nativeFile;
        stackTrace += " line ";
        stackTrace += IntToString(nativeLine);
        stackTrace += "]";
    }
    if (managed)
        PostprocessStacktraceWithManagedCode(stackTrace.c_str(), strippedStackTrace);
    else
        PostprocessStacktrace(stackTrace.c_str(), strippedStackTrace);
}
} // namespace

void ExtractMonoStacktrace(const core::string&, core::string& strippedStackTrace, core::string& stackTrace, int,
                           core::string& file, int* line, LogMessageFlags mode, int)
{
    ExtractStacktrace(false, strippedStackTrace, stackTrace, file, line, mode);
}

void ExtractMonoStacktraceWithManagedCode(const core::string&, core::string& strippedStackTrace,
                                          core::string& stackTrace, int, core::string& file, int* line,
                                          LogMessageFlags mode, int)
{
    ExtractStacktrace(true, strippedStackTrace, stackTrace, file, line, mode);
}

void PostprocessStacktrace(const char* stackTrace, core::string& processedStackTrace)
{
    if (!StackTraceScriptingManagerExists() || GetCoreScriptingClasses().postprocessStacktrace.IsNull())
        return;
    if (!PostprocessStacktraceNatively(stackTrace, processedStackTrace))
        PostprocessStacktraceWithManagedCode(stackTrace, processedStackTrace);
}

void PostprocessStacktraceWithManagedCode(const char* stackTrace, core::string& processedStackTrace)
{
    if (!StackTraceScriptingManagerExists())
        return;
    const ScriptingMethodPtr postprocess = GetCoreScriptingClasses().postprocessStacktrace;
    if (postprocess.IsNull())
        return;
    ScriptingInvocation invocation(postprocess);
    invocation.AddString(stackTrace);
    invocation.AddInt(1);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    processedStackTrace = MonoStringToCpp(reinterpret_cast<MonoString*>(invocation.Invoke(&exception)));
}

bool TryGetMonoStackFrameDetails(void* address, ManagedStackFrame& frame)
{
    if (!StackTraceScriptingManagerExists())
        return false;
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return false;
    MonoJitInfo* jitInfo = mono_jit_info_table_find(domain, address);
    if (jitInfo == nullptr)
        return false;

    MonoMethod* method = JitInfoMethod(jitInfo);
    frame.methodName = mono_method_get_name(method);
    if (char* fullName = mono_method_full_name(method, 1))
    {
        frame.fullMethodName = fullName;
        mono_kavex_g_free(fullName);
    }
    frame.imageName = mono_image_get_name(mono_class_get_image(mono_method_get_class(method)));

    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(mono_jit_info_get_code_start(jitInfo));
    if (MonoDebugSourceLocation* location =
            mono_debug_lookup_source_location(method, static_cast<uint32_t>(offset), domain))
    {
        if (location->source_file != nullptr)
            frame.sourceFile = location->source_file;
        frame.lineNumber = static_cast<int>(location->row);
        mono_debug_free_source_location(location);
    }
    return true;
}
