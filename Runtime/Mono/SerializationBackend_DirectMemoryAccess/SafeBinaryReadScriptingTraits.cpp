#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingTraitsTable.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

// The command handlers of type-tree-checked reading: every field is looked
// up by name (or an allowed former name) in the stored tree and read at its
// stored position. A field the data lack keeps its value; a number stored
// with another type goes through the reader's registered conversion (none:
// the value stays); records, references and nested objects are read member
// by member whatever type name they were stored under. Counts are bounded
// by the reader against the bytes of the object.

using namespace ScriptingTraitsDetail;

namespace
{
typedef SafeBinaryRead Reader;

// Bits 16 to 31 of a layer mask stored before they existed follow bit 5
// (the old "everything" pattern).
constexpr uint32_t kOldLayerMaskEverythingBit = 0x20;
constexpr uint32_t kOldLayerMaskUpperBits = 0xFFFF0000u;

template<class T>
const char* RecordTypeName()
{
    if constexpr (std::is_same<T, PropertyName>::value)
        return "string";
    else
        return SerializeTypeName<T>::Get();
}

// Reads the members of an entered record of T by name.
template<class T>
void ReadRecord(Reader& reader, T& value)
{
    if constexpr (std::is_same<T, ColorRGBA32>::value)
    {
        // The four bytes keep their stored order whatever the byte order.
        SafeBinaryReadConverter converter = nullptr;
        const int result = reader.BeginTransfer("rgba", "unsigned int", &converter, false);
        if (result == 0)
            return;
        if (result > 0)
        {
            uint8_t bytes[4];
            if (reader.ReadBytesAt(reader.GetCurrentPosition(), bytes, sizeof(bytes)))
                value = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        reader.EndTransfer();
    }
    else if constexpr (std::is_same<T, BitField>::value)
    {
        reader.SetVersion(2);
        reader.Transfer(value.m_Bits, "m_Bits");
        if (reader.GetStoredVersion() == 1 && (value.m_Bits & kOldLayerMaskEverythingBit) != 0)
            value.m_Bits |= kOldLayerMaskUpperBits;
    }
    else if constexpr (std::is_same<T, PropertyName>::value)
        reader.Transfer(value.id, "id");
    else
        value.Transfer(reader);
}

// Enters the field `name` of any stored type and reads it with `read`;
// false when the data lack the field.
template<class Read>
bool ReadEntered(Reader& reader, const char* name, const char* typeName, Read read)
{
    if (reader.BeginTransfer(name, typeName, nullptr, true) == 0)
        return false;
    read();
    reader.EndTransfer();
    return true;
}

// The elements of the entered container, each entered as "data" of any
// stored type and read with `read`. False without a stored "Array".
template<class Container, class Read>
bool ReadElementsAnyType(Reader& reader, Container& data, const char* typeName, Read read)
{
    int32_t count = static_cast<int32_t>(data.size());
    if (!reader.BeginArrayTransfer("Array", "Array", count))
        return false;
    if (reader.HasError() || count < 0)
    {
        reader.EndArrayTransfer();
        return false;
    }
    ResizeTransferredContainer(data, static_cast<size_t>(count));
    for (auto& element : data)
    {
        if (reader.HasError())
            break;
        if (reader.BeginTransfer("data", typeName, nullptr, true) == 0)
            continue;
        read(element);
        reader.EndTransfer();
    }
    reader.EndArrayTransfer();
    return true;
}

// Reads a "vector" of T into `native`; true when the data had the field.
template<class T>
bool ReadVector(Reader& reader, const char* name, dynamic_array<T>& native)
{
    if constexpr (std::is_arithmetic<T>::value)
    {
        reader.Transfer(native, name);
        return reader.DidReadLastProperty();
    }
    else
        return ReadEntered(reader, name, "vector",
                           [&] {
                               ReadElementsAnyType(reader, native, RecordTypeName<T>(),
                                                   [&](T& element) { ReadRecord(reader, element); });
                           });
}

struct SafeReadHandlers
{
    template<bool kArray, class T>
    static void Blittable(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        Reader& reader = info.GetTransfer<Reader>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            T& value = *static_cast<T*>(FieldAddress(arguments, info));
            if constexpr (std::is_arithmetic<T>::value)
                reader.Transfer(value, s.name);
            else
                ReadEntered(reader, s.name, RecordTypeName<T>(), [&] { ReadRecord(reader, value); });
        }
        else
        {
            dynamic_array<T> native(kMemTempAlloc);
            if (!ReadVector(reader, s.name, native) || reader.HasError())
                return;
            ArrayInfo& arrayInfo = *info.arrayInfo;
            const int count = static_cast<int>(native.size());
            EnsureManagedArray(arrayInfo, s.elementClass, count);
            if (count != 0)
                memcpy(scripting_array_element_ptr(arrayInfo.array, 0, static_cast<int>(sizeof(T))), native.data(),
                       native.size() * sizeof(T));
        }
    }

    // Only the stored elements change; the buffer's capacity bounds them.
    template<class T>
    static void FixedBuffer(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        Reader& reader = info.GetTransfer<Reader>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        dynamic_array<T> native(kMemTempAlloc);
        ReadVector(reader, s.name, native);
        const size_t capacity = static_cast<size_t>(scripting_class_array_element_size(s.fieldClass)) / sizeof(T);
        const size_t n = std::min(native.size(), capacity);
        if (n != 0)
            memcpy(FieldAddress(arguments, info), native.data(), n * sizeof(T));
    }

    template<bool kArray>
    static void String(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        Reader& reader = info.GetTransfer<Reader>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            core::string text(kMemString);
            reader.Transfer(text, s.name);
            if (reader.DidReadLastProperty())
                StoreReference(FieldAddress(arguments, info), ToScriptingObject(scripting_string_new(text)));
        }
        else
        {
            std::vector<core::string> texts;
            reader.Transfer(texts, s.name);
            if (!reader.DidReadLastProperty() || reader.HasError())
                return;
            ArrayInfo& arrayInfo = *info.arrayInfo;
            const int count = static_cast<int>(texts.size());
            if (arrayInfo.array == nullptr || arrayInfo.length != count)
            {
                arrayInfo.array = scripting_array_new(s.elementClass, sizeof(void*), count);
                arrayInfo.length = count;
            }
            for (int i = 0; i < count; ++i)
                SetScriptingArrayObjectElement(arrayInfo.array, i, ToScriptingObject(scripting_string_new(texts[i])));
        }
    }

    // Read into a default value; the field changes only when stored.
    template<bool kArray, class T>
    static void SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        Reader& reader = info.GetTransfer<Reader>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            T value;
            if (!ReadEntered(reader, s.name, T::GetTypeString(), [&] { value.Transfer(reader); }) || reader.HasError())
                return;
            CopyIntoWrapper(GetOrCreateWrapperInField(FieldAddress(arguments, info), s.elementClass), value);
        }
        else
        {
            std::vector<T> values;
            const bool stored = ReadEntered(
                reader, s.name, "vector",
                [&] { ReadElementsAnyType(reader, values, T::GetTypeString(), [&](T& v) { v.Transfer(reader); }); });
            if (!stored || reader.HasError())
                return;
            ArrayInfo& arrayInfo = *info.arrayInfo;
            const int count = static_cast<int>(values.size());
            EnsureManagedReferenceArray(arrayInfo, s.elementClass, count);
            for (int i = 0; i < count; ++i)
                CopyIntoWrapper(GetOrCreateWrapperInArray(arrayInfo.array, i, s.elementClass), values[i]);
        }
    }

    // A stored reference is taken whatever class name it was stored under;
    // one to an object that does not fit the field is refused.
    template<bool kArray>
    static void EngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        Reader& reader = info.GetTransfer<Reader>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            PPtr<Object> reference;
            if (!ReadEntered(reader, s.name, MonoPPtr::GetTypeString(), [&] { reference.Transfer(reader); }))
                return;
            StoreReference(FieldAddress(arguments, info),
                           ResolveReference(reference.GetInstanceID(), s.elementClass, reader.GetFlags(), s.name));
        }
        else
        {
            std::vector<PPtr<Object>> references;
            const bool stored = ReadEntered(reader, s.name, "vector",
                                            [&] {
                                                ReadElementsAnyType(reader, references, MonoPPtr::GetTypeString(),
                                                                    [&](PPtr<Object>& r) { r.Transfer(reader); });
                                            });
            if (!stored || reader.HasError())
                return;
            ArrayInfo& arrayInfo = *info.arrayInfo;
            const int count = static_cast<int>(references.size());
            if (arrayInfo.array == nullptr || arrayInfo.length != count)
            {
                arrayInfo.array = scripting_array_new(s.elementClass, sizeof(void*), count);
                arrayInfo.length = count;
            }
            for (int i = 0; i < count; ++i)
                SetScriptingArrayObjectElement(
                    arrayInfo.array, i,
                    ResolveReference(references[i].GetInstanceID(), s.elementClass, reader.GetFlags(), s.name));
        }
    }

    template<bool kArray>
    static void ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        Reader& reader = info.GetTransfer<Reader>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        // The nested commands are consumed whether or not the field is stored.
        SerializationCommandCursor nested = info.commands->TakeNested(s.nestedCommandCount);
        if constexpr (!kArray)
        {
            GeneralMonoObject instance = NestedObjectOrPlaceholder(s, info.instance);
            if (instance.object == nullptr)
                instance = GeneralMonoObject(true, scripting_object_new(s.fieldClass), s.fieldClass, -1);
            ReadEntered(reader, s.name, s.typeName, [&] { RunSerializationCommands(instance, nested, &reader); });
        }
        else
        {
            ArrayInfo& arrayInfo = *info.arrayInfo;
            ReadEntered(reader, s.name, s.elementTypeName,
                        [&] { ReadManagedObjectArray(reader, arrayInfo, s, nested); });
        }
    }

    static void ReadManagedObjectArray(Reader& reader, ArrayInfo& arrayInfo, const StaticTransferFieldInfo& s,
                                       SerializationCommandCursor& nested)
    {
        int32_t count = arrayInfo.length;
        if (!reader.BeginArrayTransfer("Array", "Array", count))
            return;
        // No stored count for a field that held null: treated as not stored.
        if (!reader.HasError() && count >= 0)
        {
            if (arrayInfo.array == nullptr || arrayInfo.length != count)
            {
                arrayInfo.array =
                    scripting_array_new(s.elementClass, scripting_class_array_element_size(s.elementClass), count);
                arrayInfo.length = count;
            }
            const char* elementName =
                s.elementClass != nullptr ? scripting_class_get_name(s.elementClass) : "Generic Mono";
            for (int i = 0; i < count && !reader.HasError(); ++i)
            {
                const GeneralMonoObject element = PrepareArrayElement(arrayInfo.array, s.elementClass, i);
                if (reader.BeginTransfer("data", elementName, nullptr, true) == 0)
                    continue;
                nested.Restart();
                RunSerializationCommands(element, nested, &reader);
                reader.EndTransfer();
            }
        }
        reader.EndArrayTransfer();
    }

    static void LinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        LinearCollectionField collection(info.instance, arguments.staticInfo);
        ArrayInfo array = CollectionArrayOf(collection, info.instance);
        RunCollectionElements(arguments, info, array);
        if (array.length != -1 && info.instance.object != nullptr)
            collection.SetArray(array);
    }

    // OnAfterDeserialize runs after the fields, stored or not.
    static void Callback(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        if (!arguments.afterDeserialize)
            return;
        if ((info.GetTransfer<Reader>().GetFlags() & kNoSerializationCallbacksInstructionFlag) != 0)
            return;
        InvokeCallbackMethod(arguments, info);
    }
};
} // namespace

template<>
void InitializeTransferFunctionScriptingTraitsFor<SafeBinaryRead>(TransferFunctionScriptingTraits& traits)
{
    FillScriptingTraitsTable<SafeReadHandlers>(traits);
}
