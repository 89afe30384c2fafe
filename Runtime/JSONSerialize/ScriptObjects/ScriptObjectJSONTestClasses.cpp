#include "Runtime/JSONSerialize/ScriptObjects/ScriptObjectJSONTestClasses.h"

#include <cstdio>

#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"

namespace
{
const char* const kScriptObjectJSONTestAssembly = "ScriptObjectJSONTests";

ScriptingObjectPtr InnerConstructor(void* self, void**, ScriptingExceptionPtr*)
{
    ScriptField<int>(static_cast<ScriptingObjectPtr>(self), "value") = 5;
    return nullptr;
}

ScriptingObjectPtr InnerAfterDeserialize(void* self, void**, ScriptingExceptionPtr*)
{
    ++ScriptField<int>(static_cast<ScriptingObjectPtr>(self), "afterCount");
    return nullptr;
}

ScriptingObjectPtr InnerBeforeSerialize(void* self, void**, ScriptingExceptionPtr*)
{
    ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(self);
    ScriptField<int>(object, "stamp") = 100 + ScriptField<int>(object, "beforeCount")++;
    return nullptr;
}

ScriptingObjectPtr SampleConstructor(void* self, void**, ScriptingExceptionPtr*)
{
    ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(self);
    ScriptField<int>(object, "i") = -1;
    ScriptField<double>(object, "d") = 0.5;
    return nullptr;
}

ScriptingObjectPtr ThrowFromCallback(void*, void**, ScriptingExceptionPtr* exception)
{
    *exception = Scripting::CreateArgumentException("callback failed");
    return nullptr;
}

ScriptObjectJSONClasses MakeClasses()
{
    LoadCoreModuleStandIn();
    ClearCoreScriptingClasses();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptObjectJSONClasses c;
    c.engineObject = core.object;
    c.derivedEngineObject =
        ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "Texture").Parent(core.object).Build();
    c.inner = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "Inner")
                  .Serializable()
                  .Implements(core.iSerializationCallbackReceiver)
                  .Field("value", common.int_32)
                  .Field("stamp", common.int_32)
                  .Field("afterCount", common.int_32, kScriptingFieldPublic | kScriptingFieldNotSerialized)
                  .Field("beforeCount", common.int_32, kScriptingFieldPublic | kScriptingFieldNotSerialized)
                  .Constructor(&InnerConstructor)
                  .Method("OnAfterDeserialize", &InnerAfterDeserialize)
                  .Method("OnBeforeSerialize", &InnerBeforeSerialize)
                  .Build();
    c.point = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "Point", kScriptingClassValueType)
                  .Serializable()
                  .Field("x", common.single)
                  .Field("y", common.single)
                  .Build();
    c.mode = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "Mode", kScriptingClassEnum)
                 .EnumBase(common.int_16)
                 .Build();
    c.bigMode = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "BigMode", kScriptingClassEnum)
                    .EnumBase(common.int_64)
                    .Build();
    c.empty = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "Empty").Serializable().Build();
    {
        // A composition ten classes deep, Chain0 holding Chain1 and so on.
        ScriptingClassPtr level = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "Chain9")
                                      .Serializable()
                                      .Field("depth", common.int_32)
                                      .Build();
        for (int i = 8; i >= 0; --i)
        {
            char name[16];
            snprintf(name, sizeof(name), "Chain%d", i);
            level = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", name)
                        .Serializable()
                        .Field("depth", common.int_32)
                        .Field("next", level)
                        .Build();
        }
        c.chain = level;
    }
    c.throwing = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "Throwing")
                     .Serializable()
                     .Implements(core.iSerializationCallbackReceiver)
                     .Field("first", common.int_32)
                     .Field("second", common.int_32)
                     .Method("OnAfterDeserialize", &ThrowFromCallback)
                     .Method("OnBeforeSerialize", &ThrowFromCallback)
                     .Build();
    c.refused = ScriptingClassBuilder(kScriptObjectJSONTestAssembly, "", "Refused")
                    .Serializable()
                    .Field("big", c.bigMode)
                    .Field("kept", common.int_32)
                    .Build();

    ScriptingClassBuilder sample(kScriptObjectJSONTestAssembly, "", "Sample");
    sample.Serializable()
        .Implements(core.iSerializationCallbackReceiver)
        .Method("OnAfterDeserialize", &InnerAfterDeserialize)
        .Method("OnBeforeSerialize", &InnerBeforeSerialize)
        .Constructor(&SampleConstructor)
        .Field("afterCount", common.int_32, kScriptingFieldPublic | kScriptingFieldNotSerialized)
        .Field("beforeCount", common.int_32, 0)
        .Field("stamp", common.int_32, kScriptingFieldSerializeField)
        .Field("i", common.int_32)
        .Field("b", common.boolean)
        .Field("f", common.single)
        .Field("s", common.string)
        .Field("c", common.char_)
        .Field("by", common.byte)
        .Field("sh", common.int_16)
        .Field("l", common.int_64)
        .Field("sb", common.sbyte)
        .Field("us", common.uint_16)
        .Field("ui", common.uint_32)
        .Field("ul", common.uint_64)
        .Field("d", common.double_)
        .Field("mode", c.mode)
        .Field("inner", c.inner)
        .Field("point", c.point)
        .Field("ints", scripting_array_class_get(common.int_32))
        .Field("intList", scripting_class_get_list_class(common.int_32))
        .Field("bools", scripting_array_class_get(common.boolean))
        .Field("strings", scripting_array_class_get(common.string))
        .Field("inners", scripting_array_class_get(c.inner))
        .Field("points", scripting_array_class_get(c.point))
        .Field("innerList", scripting_class_get_list_class(c.inner))
        .FixedBuffer("buffer", common.int_32, 4)
        .Field("reference", core.object)
        .Field("references", scripting_array_class_get(core.object))
        .Field("v3", core.vector3)
        .Field("color", core.color)
        .Field("curve", core.animationCurve)
        .Field("curves", scripting_array_class_get(core.animationCurve))
        .Field("gradient", core.gradient)
        .Field("constant", common.int_32, kScriptingFieldPublic | kScriptingFieldConst)
        .Field("shared", common.int_32, kScriptingFieldPublic | kScriptingFieldStatic)
        .Field("readOnly", common.int_32, kScriptingFieldPublic | kScriptingFieldInitOnly)
        .Field("texture", c.derivedEngineObject);
    c.sample = sample.Build();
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
    ClearTransferFunctionScriptingTraitsCache();
    Scripting::ReleaseAllManagedObjects();
}

ScriptingObjectPtr ScriptObjectJSONFixture::NewSample()
{
    return Scripting::RuntimeCreateAndInitObjectLogException(classes.sample);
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
