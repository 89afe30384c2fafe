#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"

void scripting_stack_trace_info_for(MonoException* exception, StackTraceInfo& info)
{
    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;
    MonoClass* utility = MonoManager::GetMonoClassWithAssemblyName("StackTraceUtility", "KavexEngine", "KavexEngine.dll");
    MonoMethod* describe =
        utility != nullptr ? mono_class_get_method_from_name(utility, "ExtractStringFromExceptionInternal", 3) : nullptr;
    if (describe != nullptr)
    {
        void* arguments[] = {exception, &message, &stackTrace};
        MonoObject* raised = nullptr;
        mono_runtime_invoke(describe, nullptr, arguments, &raised);
        if (raised != nullptr)
        {
            DebugStringToFile(core::string("Couldn't extract exception string from exception (another exception of "
                                           "class '") +
                                  mono_class_get_name(mono_object_get_class(raised)) +
                                  "' was thrown while processing the stack trace)",
                              0, "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono", __LINE__, kLogFlagError);
            return;
        }
    }

    const core::string messageText = MonoStringToCpp(message);
    const core::string traceText = MonoStringToCpp(stackTrace);
    // The trace is taken as it comes: the post-processing of the stack-trace
    // code (project-relative paths) is not there yet.
    core::string processed(kMemString);
    core::string file(kMemString);
    int line = -1;
    if (!traceText.empty())
    {
        processed = traceText;
        ExceptionToLineAndPath(processed, line, file);
    }
    info.message = messageText;
    info.processedStackTrace = processed;
    info.stackTrace = traceText;
    info.errorNum = 0;
    info.file = file;
    info.line = line;
}
