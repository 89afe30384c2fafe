#include "Runtime/Export/AtomicSafetyHandleBindings.h"

#include <cstddef>

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string CallSafetyHandleTable(const char* method)
{
    MonoObject* result = TestScripts::CallStatic("SafetyHandleBindingTable", method, nullptr, 0);
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str() : "";
}

const char kSafetyHandleWorkerTail[] =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
    "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, "
    "instead move initialization code to the Awake or Start function.";
} // namespace

INTEGRATION_TEST_SUITE(AtomicSafetyHandleBindings)
{
    TEST(ScriptTable_EveryRowGivesItsResults)
    {
        CHECK_EQUAL("", CallSafetyHandleTable("Check"));
    }

    // The script's record is the native one: both 16 bytes, the fields at
    // the same offsets.
    TEST(ScriptRecord_HasTheNativeLayout)
    {
        MonoClass* wrapper = mono_object_get_class(TestScripts::NewEngineObjectWrapper());
        MonoClass* handle = mono_class_from_name(mono_class_get_image(wrapper), "KavexEngine", "AtomicSafetyHandle");
        CHECK(handle != nullptr);
        if (handle == nullptr)
            return;
        // The object header in front of a boxed value, 16 bytes on 64-bit.
        const int header = 2 * static_cast<int>(sizeof(void*));
        CHECK_EQUAL(static_cast<int>(sizeof(AtomicSafetyHandle)), mono_class_instance_size(handle) - header);
        CHECK_EQUAL(16, static_cast<int>(sizeof(AtomicSafetyHandle)));
        CHECK_EQUAL(static_cast<int>(offsetof(AtomicSafetyHandle, versionNode)),
                    static_cast<int>(mono_field_get_offset(mono_class_get_field_from_name(handle, "versionNode"))) -
                        header);
        CHECK_EQUAL(static_cast<int>(offsetof(AtomicSafetyHandle, handleVersion)),
                    static_cast<int>(mono_field_get_offset(mono_class_get_field_from_name(handle, "version"))) -
                        header);
    }

    TEST(Release_Twice_LogsTheSecondTime)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The Handle has already been released.");
        TestScripts::CallStatic("SafetyHandleBindingTable", "ReleaseTwice", nullptr, 0);
    }

    // A job thread's checks pass or raise in its script; only Create and
    // Release refuse the thread.
    TEST(WorkerThread_ChecksRun_CreateAndReleaseRefuse)
    {
        std::string expected = "returned\nSystem.InvalidOperationException|The Buffer has been deallocated.\nreturned";
        for (const char* member : {"Create", "Release"})
        {
            const std::string message = std::string(member) + kSafetyHandleWorkerTail;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, message.c_str());
            expected += "\nKavexEngine.KavexException|" + message;
        }
        CHECK_EQUAL(expected, CallSafetyHandleTable("FromWorkerThread"));
    }

    // A script check leaves no raise behind on its thread: a native check
    // that fails afterwards logs, as it does without scripts.
    TEST(ScriptCheck_LeavesNoRaiseHookBehind)
    {
        CHECK_EQUAL("", CallSafetyHandleTable("Check"));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The Buffer has been deallocated.");
        AtomicSafetyHandle::CheckReadAndThrowNoEarlyOut(AtomicSafetyHandle());
    }
}
