#include "Runtime/Export/TextAssetBindings.h"

#include <string>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char kTextAssetBytes[] = {'a', 'b', '\0', 'c', '\xC3', '\xA9'};

struct TextAssetScriptFixture : ObjectTestFixture
{
    // The managed wrapper of a new text asset holding `content`.
    MonoObject* WrapperHolding(const std::string& content)
    {
        TextAsset* asset = Make<TextAsset>();
        asset->SetText(core::string(content.data(), content.size()));
        MonoObject* wrapper = Scripting::ScriptingWrapperFor(asset);
        CHECK(wrapper != nullptr);
        return wrapper;
    }

    static MonoObject* Read(const char* view, MonoObject* wrapper, MonoObject** exception = nullptr)
    {
        void* arguments[] = {wrapper};
        return TestScripts::CallStatic("TextAssetReader", view, arguments, 1, exception);
    }

    static std::string BytesOf(MonoObject* array)
    {
        MonoArray* bytes = reinterpret_cast<MonoArray*>(array);
        const int length = scripting_array_length_safe(bytes);
        return length > 0 ? std::string(static_cast<const char*>(scripting_array_element_ptr(bytes, 0, 1)), length)
                          : std::string();
    }
};
} // namespace

INTEGRATION_TEST_SUITE(TextAssetBindings)
{
    TEST(Export_RegistersTheThreeCalls)
    {
        ExportTextAssetBindings();
        const char* calls[] = {"KavexEngine.TextAsset::get_text", "KavexEngine.TextAsset::get_bytes",
                               "KavexEngine.TextAsset::Internal_CreateTextAsset"};
        for (const char* call : calls)
            CHECK_MSG(FindScriptingInternalCallFunction(call) != nullptr, call);
    }

    // The bytes view has every byte; the text view stops at the first zero.
    TEST_FIXTURE(TextAssetScriptFixture, Script_ReadsAllBytes_AndTextUpToTheFirstZero)
    {
        MonoObject* wrapper = WrapperHolding(std::string(kTextAssetBytes, sizeof(kTextAssetBytes)));
        CHECK_EQUAL(std::string(kTextAssetBytes, sizeof(kTextAssetBytes)), BytesOf(Read("Bytes", wrapper)));
        CHECK_EQUAL("ab", MonoStringToCpp(reinterpret_cast<MonoString*>(Read("Text", wrapper))));

        MonoObject* utf8 = WrapperHolding("caf\xC3\xA9");
        CHECK_EQUAL("caf\xC3\xA9", MonoStringToCpp(reinterpret_cast<MonoString*>(Read("Text", utf8))));
        CHECK_EQUAL(4, MonoStringLength(reinterpret_cast<MonoString*>(Read("Text", utf8))));

        MonoObject* empty = WrapperHolding("");
        MonoObject* noBytes = Read("Bytes", empty);
        CHECK(noBytes != nullptr);
        CHECK_EQUAL(0, scripting_array_length_safe(reinterpret_cast<MonoArray*>(noBytes)));
        CHECK_EQUAL("", MonoStringToCpp(reinterpret_cast<MonoString*>(Read("Text", empty))));
    }

    // Bytes the runtime cannot read as UTF-8 give the empty string, never
    // null; the bytes view keeps them all.
    TEST_FIXTURE(TextAssetScriptFixture, Script_TextThatIsNotUTF8_ReadsAsEmpty_BytesStayWhole)
    {
        const char* const malformed[] = {
            "ab\x80",           // stray continuation byte
            "\xC3",             // truncated two-byte form
            "\xE2\x82",         // truncated three-byte form
            "\xC0\xAF",         // overlong slash
            "\xED\xA0\x80",     // surrogate
            "\xF4\x90\x80\x80", // above U+10FFFF
            "ok\xFF",           // a byte that never starts a form
        };
        for (const char* content : malformed)
        {
            MonoObject* wrapper = WrapperHolding(content);
            MonoObject* text = Read("Text", wrapper);
            CHECK_MSG(text != nullptr, content);
            if (text != nullptr)
                CHECK_EQUAL(0, MonoStringLength(reinterpret_cast<MonoString*>(text)));
            CHECK_EQUAL(std::string(content), BytesOf(Read("Bytes", wrapper)));
        }
        // Well-formed forms of every length, up to the last code point.
        const std::string wellFormed = "a\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF";
        CHECK_EQUAL(
            wellFormed,
            std::string(
                MonoStringToCpp(reinterpret_cast<MonoString*>(Read("Text", WrapperHolding(wellFormed)))).c_str()));
    }

    TEST_FIXTURE(TextAssetScriptFixture, Script_WorkerThreadRead_IsRefusedWithTheMemberName)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "get_text can only be called from the main thread.");
        void* arguments[] = {WrapperHolding("x")};
        MonoObject* outcome = TestScripts::CallStatic("TextAssetReader", "TextOnWorker", arguments, 1);
        CHECK_EQUAL(0u, std::string(MonoStringToCpp(reinterpret_cast<MonoString*>(outcome)).c_str())
                            .find("KavexEngine.KavexException|get_text can only be called from the main thread."));
    }

    TEST_FIXTURE(TextAssetScriptFixture, Script_WrapperWithoutItsAsset_GetsANullReferenceException)
    {
        MonoObject* orphan = mono_object_new(mono_domain_get(), mono_object_get_class(WrapperHolding("x")));
        for (const char* view : {"Text", "Bytes"})
        {
            MonoObject* exception = nullptr;
            CHECK(Read(view, orphan, &exception) == nullptr);
            CHECK(exception != nullptr);
            if (exception != nullptr)
                CHECK_EQUAL("NullReferenceException", mono_class_get_name(mono_object_get_class(exception)));
        }
    }

    TEST_FIXTURE(TextAssetScriptFixture, Script_CreatesAnEmptyTextAsset)
    {
        MonoObject* made = TestScripts::CallStatic("TextAssetReader", "CreateEmpty", nullptr, 0);
        Object* native = Scripting::GetCachedPtrFromScriptingWrapper(made);
        CHECK(native != nullptr);
        if (native == nullptr)
            return;
        Track(native);
        CHECK(native->GetType() == TypeOf<TextAsset>());
        CHECK(native->GetCachedScriptingObject() == made);
        CHECK_EQUAL("", static_cast<TextAsset*>(native)->GetText());
        CHECK_EQUAL(0, scripting_array_length_safe(reinterpret_cast<MonoArray*>(Read("Bytes", made))));
    }
}
