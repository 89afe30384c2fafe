#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include <vector>

#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/JSONSerialize/ScriptObjects/JSONScriptingRows.h"
#include "Runtime/JSONSerialize/ScriptObjects/ScriptingTransferHandlers.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

// Writing a script object's fields into a JSON document. Blittable arrays
// and buffers are written straight from managed memory through views that
// do not own it; converted values are gathered into one native vector per
// field. Writing completes the object graph: a missing nested object or
// array element of a serializable class is created and stored first.

// An array of nested objects: one JSON object per element, each element
// created (and stored into the array) when null.
template<>
void JSONWrite::Transfer<ArrayOfManagedObjectsTransferer>(ArrayOfManagedObjectsTransferer& data, const char* name,
                                                          uint32_t metaFlags)
{
    if (Skips(metaFlags))
        return;
    m_MetaFlags.push_back(metaFlags | m_MetaFlags.back());
    JSONValue* parent = m_CurrentNode;
    JSONValue node(rapidjson::kArrayType);
    m_CurrentNode = &node;

    const ArrayInfo& info = *data.arrayInfo;
    const bool valueType = scripting_class_is_valuetype(data.elementClass);
    const int elementSize =
        info.array != nullptr ? scripting_array_element_size(scripting_object_get_class(ToScriptingObject(info.array)))
                              : 0;
    for (int i = 0; i < info.length; ++i)
    {
        ManagedObjectTransferer element;
        element.commands = data.commands;
        element.instance.klass = data.elementClass;
        if (valueType)
        {
            element.instance.isObject = false;
            element.instance.object = ToScriptingObject(info.array);
            element.instance.valueOffset = static_cast<int>(kMonoArrayDataOffset) + i * elementSize;
        }
        else
        {
            ScriptingObjectPtr object = *GetScriptingArrayObjectElement(info.array, i);
            if (object == nullptr)
            {
                object = CreateScriptingObjectLogConstructorException(data.elementClass);
                SetScriptingArrayObjectElement(info.array, i, object);
            }
            element.instance.object = object;
        }
        if (element.instance.object != nullptr)
            Transfer(element, "data", 0);
    }

    AppendToNode(parent, name, node);
    m_CurrentNode = parent;
    PopFlags();
}

namespace
{
// A view over managed memory that the array never frees.
template<class T>
void ViewManagedElements(dynamic_array<T>& view, void* first, int count)
{
    T* begin = static_cast<T*>(first);
    view.assign_external(begin, begin + (count > 0 ? count : 0));
}

ScriptingObjectPtr ReferenceIn(const SerializationCommandArguments& arguments,
                               const RuntimeSerializationCommandInfo& info)
{
    return *static_cast<ScriptingObjectPtr*>(CommandFieldAddress(arguments, info));
}

template<class T>
void CopyFromWrapper(ScriptingObjectPtr wrapper, T& value)
{
    const T* native = static_cast<const T*>(scripting_object_get_wrapped_native(wrapper));
    if (native != nullptr)
        value = *native;
}
} // namespace

template<>
struct ScriptingTransferHandlers<JSONWrite>
{
    template<bool kCollection, class T>
    static void Blittable(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONWrite& writer = info.GetTransfer<JSONWrite>();
        if constexpr (!kCollection)
        {
            writer.Transfer(*static_cast<T*>(CommandFieldAddress(arguments, info)), arguments.staticInfo.name,
                            arguments.staticInfo.metaFlags);
        }
        else
        {
            const ArrayInfo& array = *info.arrayInfo;
            dynamic_array<T> view(kMemTempAlloc);
            if (array.array != nullptr)
                ViewManagedElements(view, scripting_array_element_ptr(array.array, 0, static_cast<int>(sizeof(T))),
                                    array.length);
            writer.Transfer(view, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
    }

    template<class T>
    static void FixedBuffer(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        const int slots =
            scripting_class_array_element_size(arguments.staticInfo.fieldClass) / static_cast<int>(sizeof(T));
        dynamic_array<T> view(kMemTempAlloc);
        ViewManagedElements(view, CommandFieldAddress(arguments, info), slots);
        info.GetTransfer<JSONWrite>().Transfer(view, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
    }

    template<bool kCollection>
    static void String(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONWrite& writer = info.GetTransfer<JSONWrite>();
        if constexpr (!kCollection)
        {
            core::string text =
                scripting_cpp_string_for(*static_cast<ScriptingStringPtr*>(CommandFieldAddress(arguments, info)));
            writer.Transfer(text, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
        else
        {
            const ArrayInfo& array = *info.arrayInfo;
            std::vector<core::string> native(array.length > 0 ? static_cast<size_t>(array.length) : 0);
            for (size_t i = 0; i < native.size(); ++i)
                native[i] = scripting_cpp_string_for(*reinterpret_cast<ScriptingStringPtr*>(
                    GetScriptingArrayObjectElement(array.array, static_cast<int>(i))));
            writer.Transfer(native, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
    }

    // A null wrapper field is written with a new object's values (the new
    // object is not stored); a null array element with the native default.
    template<class T, bool kCollection>
    static void SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONWrite& writer = info.GetTransfer<JSONWrite>();
        if constexpr (!kCollection)
        {
            ScriptingObjectPtr wrapper = ReferenceIn(arguments, info);
            if (wrapper == nullptr)
                wrapper = CreateScriptingObjectLogConstructorException(arguments.staticInfo.elementClass);
            T local;
            CopyFromWrapper(wrapper, local);
            writer.Transfer(local, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
        else
        {
            const ArrayInfo& array = *info.arrayInfo;
            std::vector<T> native(array.length > 0 ? static_cast<size_t>(array.length) : 0);
            for (size_t i = 0; i < native.size(); ++i)
            {
                ScriptingObjectPtr element = *GetScriptingArrayObjectElement(array.array, static_cast<int>(i));
                if (element != nullptr)
                    CopyFromWrapper(element, native[i]);
            }
            writer.Transfer(native, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
    }

    template<bool kCollection>
    static void EngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONWrite& writer = info.GetTransfer<JSONWrite>();
        if constexpr (!kCollection)
        {
            MonoPPtr reference;
            reference.instanceID = Scripting::GetInstanceIDFor(ReferenceIn(arguments, info));
            writer.Transfer(reference, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
        else
        {
            const ArrayInfo& array = *info.arrayInfo;
            std::vector<MonoPPtr> native(array.length > 0 ? static_cast<size_t>(array.length) : 0);
            for (size_t i = 0; i < native.size(); ++i)
                native[i].instanceID =
                    Scripting::GetInstanceIDFor(*GetScriptingArrayObjectElement(array.array, static_cast<int>(i)));
            writer.Transfer(native, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
    }

    template<bool kCollection>
    static void ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        JSONWrite& writer = info.GetTransfer<JSONWrite>();
        if constexpr (!kCollection)
        {
            ManagedObjectTransferer nested;
            nested.instance = arguments.staticInfo.isValueType
                                  ? NestedStructTarget(arguments, info.instance)
                                  : GetOrCreateObjectStoredInField(arguments.staticInfo, info.instance, true);
            SerializationCommandCursor nestedCommands =
                info.commands->TakeNested(arguments.staticInfo.nestedCommandCount);
            nested.commands = &nestedCommands;
            if (nested.instance.object != nullptr)
                writer.Transfer(nested, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
        else
        {
            ArrayOfManagedObjectsTransferer elements;
            elements.arrayInfo = info.arrayInfo;
            elements.elementClass = arguments.staticInfo.elementClass;
            SerializationCommandCursor elementCommands =
                info.commands->TakeNested(arguments.staticInfo.nestedCommandCount);
            elements.commands = &elementCommands;
            writer.Transfer(elements, arguments.staticInfo.name, arguments.staticInfo.metaFlags);
        }
    }

    // A null array or List is written as an empty array.
    static void LinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        LinearCollectionField collection(info.instance, arguments.staticInfo);
        collection.StoreList();
        ArrayInfo array;
        if (info.instance.object != nullptr)
            array = collection.GetArray();
        if (array.array == nullptr)
        {
            ScriptingClassPtr element = collection.GetElementClass();
            array.array = scripting_array_new(element, scripting_class_array_element_size(element), 0);
            array.length = 0;
        }
        RuntimeSerializationCommandInfo elementInfo = info;
        elementInfo.arrayInfo = &array;
        arguments.staticInfo.elementTransferFunction(arguments, elementInfo);
    }

    static void Callback(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        if (!arguments.beforeSerialize)
            return;
        if ((info.GetTransfer<JSONWrite>().GetFlags() & kNoSerializationCallbacksInstructionFlag) != 0)
            return;
        InvokeSerializationCallback(arguments, info);
    }
};

template<>
void InitializeTransferFunctionScriptingTraitsFor<JSONWrite>(TransferFunctionScriptingTraits& traits)
{
    FillJSONScriptingTraits<JSONWrite>(traits);
}

void InvokeSerializationCallback(const SerializationCommandArguments& arguments,
                                 const RuntimeSerializationCommandInfo& info)
{
    ScriptingInvocation invocation(arguments.method);
    if (info.instance.isObject)
        invocation.object = info.instance.object;
    else
    {
        invocation.targetData = info.instance.MethodTarget();
        invocation.targetIsObject = false;
    }
    invocation.Invoke();
}
