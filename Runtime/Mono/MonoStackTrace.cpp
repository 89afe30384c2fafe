#include "Runtime/Mono/MonoStackTrace.h"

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
} // namespace

void ExtractMonoStacktrace(const core::string&, core::string& strippedStackTrace, core::string& stackTrace, int,
                           core::string& file, int* line, LogMessageFlags mode, int)
{
    if ((mode & kLogFlagNoStackTrace) != 0 || !IsMonoInitialized() || mono_domain_get() == nullptr ||
        mono_method_get_last_managed() == nullptr)
        return;
    if (!StackTraceScriptingManagerExists())
        return;
    const ScriptingMethodPtr extract = GetCoreScriptingClasses().extractStackTrace;
    if (extract.IsNull())
        return;

    ScriptingInvocation invocation(extract);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr trace = invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        printf_console("Failed to extract mono stacktrace from Log message\n");
        return;
    }
    stackTrace = MonoStringToCpp(reinterpret_cast<MonoString*>(trace));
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
    PostprocessStacktrace(stackTrace.c_str(), strippedStackTrace);
}

void PostprocessStacktrace(const char* stackTrace, core::string& processedStackTrace)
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
