#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include <cstring>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/ScriptObjects/JSONScriptingRows.h"
#include "Runtime/JSONSerialize/ScriptObjects/ScriptingTransferHandlers.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Utilities/BitField.h"

// Reading a script object's fields from a JSON document. A field whose
// member is missing keeps its value; null class-typed fields and null List
// fields get new objects (their constructors run) so their members can be
// read into them.

// A nested object: its member is looked up under the field's name with the
// nested class's name as the current type name (the key of former names),
// and the nested commands run against whatever value the member holds.
template<>
void JSONRead::Transfer<ManagedObjectTransferer>(ManagedObjectTransferer& data, const char* name, uint32_t metaFlags)
{
    m_DidReadLastProperty = false;
    if (Skips(metaFlags))
        return;
    if (name != nullptr && (m_CurrentNode == nullptr || !m_CurrentNode->IsObject()))
        return;
    const JSONValue* node = GetValueForKeyWithNameConversion(m_CurrentNode, name);
    const JSONValue* savedNode = m_CurrentNode;
    const char* savedTypeName = m_CurrentTypeName;
    m_CurrentNode = node;
    m_CurrentTypeName = data.instance.klass != nullptr ? scripting_class_get_name(data.instance.klass) : "Generic Mono";
    if (node != nullptr)
    {
        PushMetaFlag(metaFlags);
        if (data.instance.object != nullptr)
        {
            data.commands->Restart();
            RunSerializationCommands(data.instance, *data.commands, this);
        }
        PopMetaFlag();
        m_DidReadLastProperty = true;
    }
    m_CurrentNode = savedNode;
    m_CurrentTypeName = savedTypeName;
}

// The elements of an array of nested objects, read into the managed array
// (replaced when the count differs), each element created when null.
template<>
void JSONRead::TransferSTLStyleArray<ArrayOfManagedObjectsTransferer>(ArrayOfManagedObjectsTransferer& data,
                                                                      const MemLabelId&, uint32_t)
{
    const JSONValue* arrayNode = m_CurrentNode;
    if (arrayNode == nullptr)
        return;
    ArrayInfo& info = *data.arrayInfo;
    const int elementSize = scripting_class_array_element_size(data.elementClass);
    if (arrayNode->IsNull())
    {
        if (info.length != 0)
        {
            info.array = scripting_array_new(data.elementClass, elementSize, 0);
            info.length = 0;
        }
        return;
    }
    if (!arrayNode->IsArray())
    {
        ReportUnexpectedNodeType();
        return;
    }
    const int count = static_cast<int>(arrayNode->Size());
    if (info.length != count)
    {
        info.array = scripting_array_new(data.elementClass, elementSize, count);
        info.length = count;
    }
    const bool valueType = scripting_class_is_valuetype(data.elementClass);
    const int arrayElementSize =
        scripting_array_element_size(scripting_object_get_class(ToScriptingObject(info.array)));
    const char* savedTypeName = m_CurrentTypeName;
    for (int i = 0; i < count; ++i)
    {
        m_CurrentNode = &(*arrayNode)[static_cast<rapidjson::SizeType>(i)];
        SerializationCommandCursor& range = *data.commands;
        range.Restart();
        GeneralMonoObject element;
        element.klass = data.elementClass;
        if (valueType)
        {
            element.isObject = false;
            element.object = ToScriptingObject(info.array);
            element.valueOffset = static_cast<int>(kMonoArrayDataOffset) + i * arrayElementSize;
        }
        else
        {
            ScriptingObjectPtr object = *GetScriptingArrayObjectElement(info.array, i);
            if (object == nullptr)
            {
                object = CreateScriptingObjectLogConstructorException(data.elementClass);
                SetScriptingArrayObjectElement(info.array, i, object);
            }
            element.object = object;
        }
        m_CurrentTypeName = scripting_class_get_name(data.elementClass);
        if (element.object != nullptr)
            RunSerializationCommands(element, range, this);
    }
    m_CurrentTypeName = savedTypeName;
    m_CurrentNode = arrayNode;
}

namespace
{
// A member read into a temporary native array (null when absent).
template<class Container>
bool ReadNativeArrayMember(JSONRead& reader, const StaticTransferFieldInfo& field, Container& native)
{
    reader.Transfer(native, field.name, field.metaFlags);
    return reader.DidReadLastProperty();
}

// Keeps the managed array when it has `count` elements, else puts a new one
// of the element class into the ArrayInfo.
void EnsureManagedArray(ArrayInfo& info, ScriptingClassPtr elementClass, int count)
{
    if (info.array != nullptr && info.length == count)
        return;
    info.array = scripting_array_new(elementClass, scripting_class_array_element_size(elementClass), count);
    info.length = count;
}

ScriptingObjectPtr& ReferenceAt(const SerializationCommandArguments& arguments,
                                const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<ScriptingObjectPtr*>(CommandFieldAddress(arguments, info));
}

// The native values that managed wrapper objects hold, copied whole.
template<class T>
void CopyIntoWrapper(const T& value, ScriptingObjectPtr wrapper)
{
    T* native = static_cast<T*>(scripting_object_get_wrapped_native(wrapper));
    if (native != nullptr)
        *native = value;
}

// The managed object for an engine object; one of another class than the
// field's never lands in the field.
ScriptingObjectPtr ResolveEngineObject(int instanceID, ScriptingClassPtr klass, uint32_t flags)
{
    ScriptingObjectPtr object = TransferPPtrToMonoObject(instanceID, klass, nullptr, flags);
    if (object != nullptr && klass != nullptr &&
        !scripting_class_is_subclass_of(scripting_object_get_class(object), klass))
        return nullptr;
    return object;
}
} // namespace

template<>
struct ScriptingTransferHandlers<JSONRead>
{
    template<bool kCollection, class T>
    static void Blittable(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONRead& reader = info.GetTransfer<JSONRead>();
        if constexpr (!kCollection)
        {
            reader.Transfer(*static_cast<T*>(CommandFieldAddress(arguments, info)), arguments.staticInfo.name,
                            arguments.staticInfo.metaFlags);
        }
        else
        {
            dynamic_array<T> native(kMemTempAlloc);
            if (!ReadNativeArrayMember(reader, arguments.staticInfo, native))
                return;
            ArrayInfo& array = *info.arrayInfo;
            const int count = static_cast<int>(native.size());
            EnsureManagedArray(array, arguments.staticInfo.elementClass, count);
            if (count != 0)
                memcpy(scripting_array_element_ptr(array.array, 0, static_cast<int>(sizeof(T))), native.data(),
                       native.size() * sizeof(T));
        }
    }

    template<class T>
    static void FixedBuffer(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        T* buffer = static_cast<T*>(CommandFieldAddress(arguments, info));
        const size_t slots =
            static_cast<size_t>(scripting_class_array_element_size(arguments.staticInfo.fieldClass)) / sizeof(T);
        dynamic_array<T> native(kMemTempAlloc);
        if (!ReadNativeArrayMember(info.GetTransfer<JSONRead>(), arguments.staticInfo, native))
            return;
        const size_t count = native.size() < slots ? native.size() : slots;
        if (count != 0)
            memcpy(buffer, native.data(), count * sizeof(T));
    }

    template<bool kCollection>
    static void String(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONRead& reader = info.GetTransfer<JSONRead>();
        if constexpr (!kCollection)
        {
            core::string text;
            reader.Transfer(text, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
            if (reader.DidReadLastProperty())
                *static_cast<ScriptingStringPtr*>(CommandFieldAddress(arguments, info)) =
                    scripting_string_new(text.c_str(), text.length());
        }
        else
        {
            std::vector<core::string> native;
            if (!ReadNativeArrayMember(reader, arguments.staticInfo, native))
                return;
            ArrayInfo& array = *info.arrayInfo;
            EnsureManagedArray(array, arguments.staticInfo.elementClass, static_cast<int>(native.size()));
            for (size_t i = 0; i < native.size(); ++i)
                *reinterpret_cast<ScriptingStringPtr*>(GetScriptingArrayObjectElement(
                    array.array, static_cast<int>(i))) = scripting_string_new(native[i].c_str(), native[i].length());
        }
    }

    // The JSON value replaces the wrapped value whole: members it leaves out
    // take the native type's defaults.
    template<class T, bool kCollection>
    static void SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONRead& reader = info.GetTransfer<JSONRead>();
        if constexpr (!kCollection)
        {
            T local;
            reader.Transfer(local, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
            if (!reader.DidReadLastProperty())
                return;
            ScriptingObjectPtr& field = ReferenceAt(arguments, info);
            ScriptingObjectPtr wrapper = field;
            if (wrapper == nullptr)
                wrapper = CreateScriptingObjectLogConstructorException(arguments.staticInfo.elementClass);
            CopyIntoWrapper(local, wrapper);
            field = wrapper;
        }
        else
        {
            std::vector<T> native;
            if (!ReadNativeArrayMember(reader, arguments.staticInfo, native))
                return;
            ArrayInfo& array = *info.arrayInfo;
            EnsureManagedArray(array, arguments.staticInfo.elementClass, static_cast<int>(native.size()));
            for (size_t i = 0; i < native.size(); ++i)
            {
                ScriptingObjectPtr element = *GetScriptingArrayObjectElement(array.array, static_cast<int>(i));
                if (element == nullptr)
                {
                    element = CreateScriptingObjectLogConstructorException(arguments.staticInfo.elementClass);
                    SetScriptingArrayObjectElement(array.array, static_cast<int>(i), element);
                }
                CopyIntoWrapper(native[i], element);
            }
        }
    }

    template<bool kCollection>
    static void EngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONRead& reader = info.GetTransfer<JSONRead>();
        if constexpr (!kCollection)
        {
            MonoPPtr reference;
            reader.Transfer(reference, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
            if (reader.DidReadLastProperty())
                ReferenceAt(arguments, info) =
                    ResolveEngineObject(reference.instanceID, arguments.staticInfo.elementClass, reader.GetFlags());
        }
        else
        {
            std::vector<MonoPPtr> native;
            if (!ReadNativeArrayMember(reader, arguments.staticInfo, native))
                return;
            ArrayInfo& array = *info.arrayInfo;
            EnsureManagedArray(array, arguments.staticInfo.elementClass, static_cast<int>(native.size()));
            for (size_t i = 0; i < native.size(); ++i)
                SetScriptingArrayObjectElement(
                    array.array, static_cast<int>(i),
                    ResolveEngineObject(native[i].instanceID, arguments.staticInfo.elementClass, reader.GetFlags()));
        }
    }

    template<bool kCollection>
    static void ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONRead& reader = info.GetTransfer<JSONRead>();
        if constexpr (!kCollection)
        {
            ManagedObjectTransferer nested;
            // Addressed (and a null field filled) before the member is looked
            // up.
            nested.instance = arguments.staticInfo.isValueType
                                  ? NestedStructTarget(arguments, info.instance)
                                  : GetOrCreateObjectStoredInField(arguments.staticInfo, info.instance, true);
            SerializationCommandCursor nestedCommands =
                info.commands->TakeNested(arguments.staticInfo.nestedCommandCount);
            nested.commands = &nestedCommands;
            reader.Transfer(nested, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
        else
        {
            ArrayOfManagedObjectsTransferer elements;
            elements.arrayInfo = info.arrayInfo;
            elements.elementClass = arguments.staticInfo.elementClass;
            SerializationCommandCursor elementCommands =
                info.commands->TakeNested(arguments.staticInfo.nestedCommandCount);
            elements.commands = &elementCommands;
            if ((arguments.staticInfo.metaFlags & kJSONSkipMetaFlag) != 0 &&
                (reader.GetFlags() & kJSONSkipInstructionFlag) != 0)
                return;
            const JSONValue* current = reader.GetCurrentNode();
            if (current == nullptr || !current->IsObject())
                return;
            const JSONValue* node = reader.GetValueForKeyWithNameConversion(current, arguments.staticInfo.name);
            if (node == nullptr)
                return;
            const char* savedTypeName = reader.GetCurrentTypeName();
            reader.SetCurrentNode(node);
            reader.SetCurrentTypeName("Array");
            reader.PushMetaFlag(arguments.staticInfo.metaFlags);
            reader.TransferSTLStyleArray(elements, kMemTempAlloc, 0);
            reader.PopMetaFlag();
            reader.SetCurrentNode(current);
            reader.SetCurrentTypeName(savedTypeName);
        }
    }

    static void LinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        LinearCollectionField collection(info.instance, arguments.staticInfo);
        ArrayInfo array;
        if (info.instance.object != nullptr)
            array = collection.GetArray();
        RuntimeSerializationCommandInfo elementInfo = info;
        elementInfo.arrayInfo = &array;
        arguments.staticInfo.elementTransferFunction(arguments, elementInfo);
        if (array.length != -1)
            collection.SetArray(array);
    }

    static void Callback(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        if (!arguments.afterDeserialize)
            return;
        if ((info.GetTransfer<JSONRead>().GetFlags() & kNoSerializationCallbacksInstructionFlag) != 0)
            return;
        InvokeSerializationCallback(arguments, info);
    }
};

template<>
void InitializeTransferFunctionScriptingTraitsFor<JSONRead>(TransferFunctionScriptingTraits& traits)
{
    FillJSONScriptingTraits<JSONRead>(traits);
}
