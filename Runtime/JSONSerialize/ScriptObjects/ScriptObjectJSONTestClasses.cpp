#include "Runtime/JSONSerialize/ScriptObjects/ScriptObjectJSONTestClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <cstdio>

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Testing/Testing.h"

#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"

namespace
{
ScriptingClassPtr JsonTestClass(const char* name)
{
    TestScripts::GetImage();
    ScriptingClassPtr klass =
        scripting_class_from_fullname("Assembly-CSharp-NativeTests.dll", "KavexNativeTests.Json", name);
    CHECK(klass != nullptr);
    return klass;
}

ScriptObjectJSONClasses MakeClasses()
{
    ScriptObjectJSONClasses c;
    c.engineObject = GetCoreScriptingClasses().object;
    c.derivedEngineObject = JsonTestClass("Texture");
    c.inner = JsonTestClass("Inner");
    c.point = JsonTestClass("Point");
    c.derivedInner = JsonTestClass("DerivedInner");
    c.counter = JsonTestClass("Counter");
    c.counterHolder = JsonTestClass("CounterHolder");
    c.mode = JsonTestClass("Mode");
    c.bigMode = JsonTestClass("BigMode");
    c.empty = JsonTestClass("Empty");
    c.chain = JsonTestClass("Chain0");
    c.throwing = JsonTestClass("Throwing");
    c.refused = JsonTestClass("Refused");
    c.sample = JsonTestClass("Sample");
    c.mover = JsonTestClass("Mover");
    return c;
}
} // namespace

const ScriptObjectJSONClasses& GetScriptObjectJSONClasses()
{
    static const ScriptObjectJSONClasses classes = MakeClasses();
    return classes;
}

ScriptObjectJSONHeapScope::ScriptObjectJSONHeapScope()
{
    GetScriptObjectJSONClasses();
    ClearCoreScriptingClasses();
    ClearTransferFunctionScriptingTraitsCache();
    CreateJSONTransferFunctionScriptingTraits();
}

ScriptObjectJSONHeapScope::~ScriptObjectJSONHeapScope()
{
    // The cache as the player keeps it, for the tests that follow.
    RebuildTransferFunctionScriptingTraitsCache();
}

ScriptingObjectPtr ScriptObjectJSONFixture::NewSample()
{
    return CreateScriptingObjectLogConstructorException(classes.sample);
}

core::string ScriptObjectJSONFixture::ToJson(ScriptingObjectPtr object, bool pretty, uint32_t flags)
{
    core::string out;
    JSONUtility::SerializeObject(object, out, pretty, flags);
    return out;
}

core::string ScriptObjectJSONFixture::Overwrite(ScriptingObjectPtr object, const char* json, uint32_t flags)
{
    core::string text(json);
    core::string error;
    JSONUtility::DeserializeObjectOverwriting(text, object, error, flags);
    return error;
}

ScriptingArrayPtr ScriptObjectJSONFixture::IntArray(std::initializer_list<int> values)
{
    ScriptingArrayPtr array = scripting_array_new(common.int_32, 4, static_cast<int>(values.size()));
    int i = 0;
    for (int value : values)
        ArrayElement<int>(array, i++) = value;
    return array;
}
