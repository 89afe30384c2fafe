#include "Runtime/Export/UnsafeUtilityBindings.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string CallUnsafeTable(const char* method)
{
    MonoObject* result = TestScripts::CallStatic("UnsafeUtilityBindingTable", method, nullptr, 0);
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str() : "";
}
} // namespace

INTEGRATION_TEST_SUITE(UnsafeUtilityBindings)
{
    TEST(ScriptTable_EveryCallGivesItsRow)
    {
        CHECK_EQUAL("", CallUnsafeTable("Check"));
    }

    TEST(BadSizesAndAlignments_AreRefusedWithAnError)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "UnsafeUtility.Malloc needs a size of 0 or more");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "UnsafeUtility.Malloc needs a size of 0 or more");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "UnsafeUtility.Malloc needs a size of 0 or more");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "UnsafeUtility.MemCpy needs a size of 0 or more.");
        CHECK_EQUAL("null\nnull\nnull\n0123456789abcdef", CallUnsafeTable("RefusedSizes"));
    }

    TEST(LogError_LogsAtTheScriptsFileAndLine)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "a container leaked");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "no file given");
        void* arguments[3];
        int line = 12;
        arguments[0] = MonoStringNew("a container leaked");
        arguments[1] = MonoStringNew("Assets/Containers.cs");
        arguments[2] = &line;
        TestScripts::CallStatic("UnsafeUtilityBindingTable", "LogError", arguments, 3);
        arguments[0] = MonoStringNew("no file given");
        arguments[1] = nullptr;
        TestScripts::CallStatic("UnsafeUtilityBindingTable", "LogError", arguments, 3);
    }

    // Persistent blocks count under the native-array label until they are
    // freed; the other allocators' do not.
    TEST(PersistentBlock_CountsUnderTheNativeArrayLabel)
    {
        MemoryManager& memory = GetMemoryManager();
        const size_t before = memory.GetAllocatedMemory(kMemNativeArray);
        void* block = UnsafeUtility_CUSTOM_Malloc(64, 16, kNativeAllocatorPersistent);
        CHECK(block != nullptr);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(block) % 16);
        CHECK(memory.GetAllocatedMemory(kMemNativeArray) >= before + 64);
        UnsafeUtility_CUSTOM_Free(block, kNativeAllocatorPersistent);
        CHECK_EQUAL(before, memory.GetAllocatedMemory(kMemNativeArray));

        void* job = UnsafeUtility_CUSTOM_Malloc(64, 16, kNativeAllocatorTempJob);
        CHECK_EQUAL(before, memory.GetAllocatedMemory(kMemNativeArray));
        UnsafeUtility_CUSTOM_Free(job, kNativeAllocatorTempJob);
    }

    TEST(WorkerThread_EveryCallRuns)
    {
        CHECK_EQUAL("aligned\naligned\naligned\n0012356789abcdef", CallUnsafeTable("FromWorkerThread"));
    }
}
