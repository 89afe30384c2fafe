#include "Runtime/Export/ResourcesBindings.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Graphics/Material.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/PreloadManager/ResourceManager.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A resource map of loaded objects in place of the player's: a path shared
// by a text asset (first) and a material, a game object, a folder's own
// entry and a longer folder name that begins with it.
struct ResourcesBindingsFixture : ObjectTestFixture
{
    ResourcesBindingsFixture()
    {
        savedResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        resources = Make<ResourceManager>();
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        note = Make<TextAsset>();
        sharedText = Make<TextAsset>();
        material = Make<Material>();
        prefab = &CreateGameObject("Prefab", "Transform", nullptr);
        prefabID = prefab->GetInstanceID();
        resources->AddResource("Folder/Note", note->GetInstanceID());
        resources->AddResource("Shared", sharedText->GetInstanceID());
        resources->AddResource("shared", material->GetInstanceID());
        resources->AddResource("folder/prefab", prefabID);
        resources->AddResource("folder", Make<TextAsset>()->GetInstanceID());
        resources->AddResource("folder2/other", Make<TextAsset>()->GetInstanceID());
    }
    ~ResourcesBindingsFixture()
    {
        if (GameObject* left = Object::IDToPointer<GameObject>(prefabID))
            DestroyObjectHighLevel(left, true);
        SetManagerPtrInContext(ManagerContext::kResourceManager, savedResources);
    }

    static std::string TableResult(MonoObject* result, MonoObject* exception)
    {
        if (exception != nullptr)
            return "the table raised";
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str() : "no result";
    }

    Object* savedResources = nullptr;
    ResourceManager* resources = nullptr;
    TextAsset* note = nullptr;
    TextAsset* sharedText = nullptr;
    Material* material = nullptr;
    GameObject* prefab = nullptr;
    int prefabID = 0;
};
} // namespace

INTEGRATION_TEST_SUITE(ResourcesBindings)
{
    TEST(ConvertSeparatorsToKavexCopy_TurnsEveryBackslash)
    {
        CHECK_EQUAL("a/b/c/", ConvertSeparatorsToKavexCopy("a\\b/c\\"));
        CHECK_EQUAL("", ConvertSeparatorsToKavexCopy(""));
    }

    TEST_FIXTURE(ResourcesBindingsFixture, ScriptTable_EveryCallAnswersAsExpected)
    {
        void* arguments[] = {Scripting::ScriptingWrapperFor(note), Scripting::ScriptingWrapperFor(sharedText),
                             Scripting::ScriptingWrapperFor(material), Scripting::ScriptingWrapperFor(prefab)};
        MonoObject* exception = nullptr;
        MonoObject* result = TestScripts::CallStatic("ResourcesBindingCases", "Run", arguments, 4, &exception);
        CHECK_EQUAL("", TableResult(result, exception));
    }

    TEST_FIXTURE(ResourcesBindingsFixture, OffTheMainThread_EveryCallIsRefusedAndLogged)
    {
        ForEachScriptingInternalCall(
            [](const char* name, ScriptingInternalCallFunction, void*)
            {
                const std::string call(name);
                if (call.rfind("KavexEngine.Resources::", 0) != 0 && call.rfind("KavexEngine.RuntimeUndo::", 0) != 0)
                    return;
                ExpectFailureTriggeredByTest(
                    Testing::kExpectFailureError,
                    (call.substr(call.find("::") + 2) + " can only be called from the main thread.").c_str());
            },
            nullptr);
        TestScripts::GetMethod("ResourcesBindingCases", "RunOffTheMainThread", 0);
        const uint32_t previous = g_ThreadAndSerializationSafeCheckBitField;
        g_ThreadAndSerializationSafeCheckBitField = 0;
        MonoObject* exception = nullptr;
        MonoObject* result =
            TestScripts::CallStatic("ResourcesBindingCases", "RunOffTheMainThread", nullptr, 0, &exception);
        g_ThreadAndSerializationSafeCheckBitField = previous;
        CHECK_EQUAL("", TableResult(result, exception));
    }
}
