#include "Runtime/Export/BaseClassBindings.h"

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string CallBaseClassTable(const char* method)
{
    MonoObject* result = TestScripts::CallStatic("BaseClassBindingTable", method, nullptr, 0);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}

const char kWorkerThreadTail[] =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
    "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, "
    "instead move initialization code to the Awake or Start function.";
} // namespace

INTEGRATION_TEST_SUITE(BaseClassBindings)
{
    // Every row of the script table: the null device's answers, the format
    // range checks and the destroyed-self check.
    TEST(ScriptTable_EveryCallGivesItsRow)
    {
        CHECK_EQUAL("", CallBaseClassTable("Check"));
    }

    TEST(WorkerThread_EachCallShapeRaisesTheMainThreadError)
    {
        const char* members[] = {"get_deviceType", "SupportsTextureFormat", "CreateInstance"};
        std::string expected;
        for (const char* member : members)
        {
            const std::string message = std::string(member) + kWorkerThreadTail;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, message.c_str());
            if (!expected.empty())
                expected += "\n";
            expected += "KavexEngine.KavexException|" + message;
        }
        CHECK_EQUAL(expected, CallBaseClassTable("FromWorkerThread"));
    }
}
