#include "Runtime/Export/RectTransformBindings.h"

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformTestReceiver.h"

namespace
{
const char kRectWorkerTail[] =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
    "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, "
    "instead move initialization code to the Awake or Start function.";

struct RectTransformScriptFixture : TransformReceiverTreeFixture
{
    std::string Call(const char* method, ScriptingObjectPtr wrapper)
    {
        void* arguments[] = {wrapper};
        MonoObject* result = TestScripts::CallStatic("RectTransformBindingTable", method, arguments, 1);
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str() : "";
    }
};
} // namespace

INTEGRATION_TEST_SUITE(RectTransformBindings)
{
    TEST_FIXTURE(RectTransformScriptFixture, ScriptTable_EveryCallGivesItsRow)
    {
        UI::RectTransform& rect = MakeTransform<UI::RectTransform>("Panel");
        CHECK_EQUAL("", Call("Check", Scripting::ScriptingWrapperFor(&rect)));
    }

    TEST_FIXTURE(RectTransformScriptFixture, DestroyedRectTransform_EveryCallShapeRaisesANullReference)
    {
        UI::RectTransform& rect = MakeTransform<UI::RectTransform>("Panel");
        ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&rect);
        DestroyObjectHighLevel(&rect.GetGameObject());
        const std::string raised = "System.NullReferenceException|";
        CHECK_EQUAL(raised + "\n" + raised + "\n" + raised + "\n" + raised + "\n" + raised,
                    Call("OnDestroyed", wrapper));
    }

    TEST_FIXTURE(RectTransformScriptFixture, WorkerThread_RaisesTheMainThreadError)
    {
        UI::RectTransform& rect = MakeTransform<UI::RectTransform>("Panel");
        std::string expected;
        for (const char* member : {"CanRecordModifications", "INTERNAL_get_anchorMin", "INTERNAL_set_pivot"})
        {
            const std::string message = std::string(member) + kRectWorkerTail;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, message.c_str());
            if (!expected.empty())
                expected += "\n";
            expected += "KavexEngine.KavexException|" + message;
        }
        CHECK_EQUAL(expected, Call("FromWorkerThread", Scripting::ScriptingWrapperFor(&rect)));
    }
}
