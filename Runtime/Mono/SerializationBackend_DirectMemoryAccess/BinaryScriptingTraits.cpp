#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReportScriptingObjectsTransfer.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingTraitsTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PropertyName.h"

// The command handlers of the streamed binary transfers: the native-order
// and byte-swapped readers and the native-order writer. They share one set
// of templates; the transfers' own Transfer calls do the byte swapping and
// the bounding of stored counts, so what reaches files is the transfers'
// layout: values back to back, 1- and 2-byte values and PropertyName
// aligned to 4, collections as a 32-bit count, the elements and alignment
// (none after a collection of nested objects).

using namespace ScriptingTraitsDetail;

namespace
{
template<class TF>
constexpr bool IsReader()
{
    return TF::IsReading();
}

template<class T>
constexpr bool NeedsAlign()
{
    return sizeof(T) <= 2 || std::is_same<T, PropertyName>::value;
}

// One value as the transfer stores it; PropertyName is its 32-bit id.
template<class TF, class T>
void TransferValue(TF& transfer, T& value)
{
    if constexpr (std::is_same<T, PropertyName>::value)
        transfer.Transfer(value.id, "id");
    else
        transfer.Transfer(value, "data");
}

// A stored count for elements of at least `minimumElementSize` bytes: a
// negative count or one that cannot fit in the bytes left fails the read
// (the reader's out-of-bounds report) and gives -1.
template<class TF>
int32_t ReadBoundedCount(TF& reader, size_t minimumElementSize)
{
    int32_t count = 0;
    reader.Transfer(count, "size");
    if (reader.HasError())
        return -1;
    if (count < 0 || !reader.GetCachedReader().CheckCountFits(static_cast<size_t>(count), minimumElementSize))
    {
        if (count < 0)
            reader.GetCachedReader().CheckCountFits(~size_t(0), 1);
        return -1;
    }
    return count;
}

template<class TF>
struct BinaryHandlers
{
    template<class T>
    static void BlittableArray(TF& transfer, ArrayInfo& arrayInfo, const StaticTransferFieldInfo& staticInfo)
    {
        if constexpr (IsReader<TF>())
        {
            // PropertyName elements are their 32-bit ids.
            typedef typename std::conditional<std::is_same<T, PropertyName>::value, int32_t, T>::type Stored;
            static_assert(sizeof(Stored) == sizeof(T), "a stored element is the managed element");
            dynamic_array<Stored> native(kMemTempAlloc);
            transfer.TransferSTLStyleArray(native);
            if (transfer.HasError())
                return;
            const int count = static_cast<int>(native.size());
            EnsureManagedArray(arrayInfo, staticInfo.elementClass, count);
            if (count != 0)
                memcpy(scripting_array_element_ptr(arrayInfo.array, 0, static_cast<int>(sizeof(T))), native.data(),
                       native.size() * sizeof(T));
        }
        else
        {
            // The managed storage, viewed in place.
            dynamic_array<T> view(kMemTempAlloc);
            if (arrayInfo.length > 0)
            {
                T* first = static_cast<T*>(scripting_array_element_ptr(arrayInfo.array, 0, sizeof(T)));
                view.assign_external(first, first + arrayInfo.length);
            }
            int32_t count = static_cast<int32_t>(view.size());
            transfer.Transfer(count, "size");
            for (T& element : view)
            {
                TransferValue(transfer, element);
                if constexpr (std::is_same<T, PropertyName>::value)
                    transfer.Align();
            }
            transfer.Align();
        }
    }

    template<bool kArray, class T>
    static void Blittable(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TF& transfer = info.GetTransfer<TF>();
        if constexpr (!kArray)
        {
            TransferValue(transfer, *static_cast<T*>(FieldAddress(arguments, info)));
            if constexpr (NeedsAlign<T>())
                transfer.Align();
        }
        else
            BlittableArray<T>(transfer, *info.arrayInfo, arguments.staticInfo);
    }

    // A run of plain number fields next to each other in the object: their
    // stored form is their bytes in memory, in one block (native order only,
    // see FusePlainFieldRuns). The run's other commands are passed over.
    static void PlainRun(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TF& transfer = info.GetTransfer<TF>();
        void* address = FieldAddress(arguments, info);
        if constexpr (IsReader<TF>())
            transfer.ReadDirect(address, arguments.plainRunBytes);
        else
            transfer.GetCachedWriter().Write(address, static_cast<size_t>(arguments.plainRunBytes));
        info.commands->Advance(arguments.staticInfo.nestedCommandCount);
    }

    // The numbers whose handler transfers them as their bytes in memory,
    // with no alignment after them.
    static int PlainValueSize(SerializationCommandFunction function)
    {
        if (function == &Blittable<false, int> || function == &Blittable<false, unsigned int> ||
            function == &Blittable<false, float>)
            return 4;
        if (function == &Blittable<false, long long> || function == &Blittable<false, unsigned long long> ||
            function == &Blittable<false, double>)
            return 8;
        return 0;
    }

    template<class T>
    static void FixedBuffer(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TF& transfer = info.GetTransfer<TF>();
        T* buffer = static_cast<T*>(FieldAddress(arguments, info));
        const size_t capacity =
            static_cast<size_t>(scripting_class_array_element_size(arguments.staticInfo.fieldClass)) / sizeof(T);
        if constexpr (IsReader<TF>())
        {
            dynamic_array<T> native(kMemTempAlloc);
            transfer.TransferSTLStyleArray(native);
            const size_t n = std::min(native.size(), capacity);
            if (n != 0)
                memcpy(buffer, native.data(), n * sizeof(T));
        }
        else
        {
            int32_t count = static_cast<int32_t>(capacity);
            transfer.Transfer(count, "size");
            for (size_t i = 0; i < capacity; ++i)
                transfer.Transfer(buffer[i], "data");
            transfer.Align();
        }
    }

    template<bool kArray>
    static void String(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TF& transfer = info.GetTransfer<TF>();
        if constexpr (!kArray)
        {
            void* address = FieldAddress(arguments, info);
            core::string text(kMemString);
            if constexpr (IsReader<TF>())
            {
                transfer.Transfer(text, arguments.staticInfo.name, 1);
                StoreReference(address, ToScriptingObject(scripting_string_new(text)));
            }
            else
            {
                text = scripting_cpp_string_for(*static_cast<ScriptingStringPtr*>(address));
                transfer.Transfer(text, arguments.staticInfo.name, 1);
            }
        }
        else
        {
            ArrayInfo& arrayInfo = *info.arrayInfo;
            std::vector<core::string> texts;
            if constexpr (IsReader<TF>())
            {
                transfer.TransferSTLStyleArray(texts);
                if (transfer.HasError())
                    return;
                const int count = static_cast<int>(texts.size());
                if (arrayInfo.length != count)
                {
                    arrayInfo.array = scripting_array_new(arguments.staticInfo.elementClass, sizeof(void*), count);
                    arrayInfo.length = count;
                }
                for (int i = 0; i < count; ++i)
                    SetScriptingArrayObjectElement(arrayInfo.array, i,
                                                   ToScriptingObject(scripting_string_new(texts[i])));
            }
            else
            {
                texts.resize(static_cast<size_t>(std::max(arrayInfo.length, 0)));
                for (size_t i = 0; i < texts.size(); ++i)
                    texts[i] = scripting_cpp_string_for(
                        ToScriptingString(*GetScriptingArrayObjectElement(arrayInfo.array, static_cast<int>(i))));
                transfer.TransferSTLStyleArray(texts);
            }
        }
    }

    template<bool kArray, class T>
    static void SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TF& transfer = info.GetTransfer<TF>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            void* address = FieldAddress(arguments, info);
            if constexpr (IsReader<TF>())
            {
                T value;
                transfer.Transfer(value, s.name);
                if (transfer.HasError())
                    return;
                CopyIntoWrapper(GetOrCreateWrapperInField(address, s.elementClass), value);
            }
            else
            {
                // A null field is written as the default value.
                T value = ValueOfWrapper<T>(*static_cast<ScriptingObjectPtr*>(address));
                transfer.Transfer(value, s.name);
            }
        }
        else
        {
            ArrayInfo& arrayInfo = *info.arrayInfo;
            std::vector<T> values;
            if constexpr (IsReader<TF>())
            {
                transfer.TransferSTLStyleArray(values);
                if (transfer.HasError())
                    return;
                const int count = static_cast<int>(values.size());
                EnsureManagedReferenceArray(arrayInfo, s.elementClass, count);
                for (int i = 0; i < count; ++i)
                    CopyIntoWrapper(GetOrCreateWrapperInArray(arrayInfo.array, i, s.elementClass), values[i]);
            }
            else
            {
                values.resize(static_cast<size_t>(std::max(arrayInfo.length, 0)));
                for (size_t i = 0; i < values.size(); ++i)
                    values[i] =
                        ValueOfWrapper<T>(*GetScriptingArrayObjectElement(arrayInfo.array, static_cast<int>(i)));
                transfer.TransferSTLStyleArray(values);
            }
        }
    }

    template<bool kArray>
    static void EngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TF& transfer = info.GetTransfer<TF>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            void* address = FieldAddress(arguments, info);
            PPtr<Object> reference;
            if constexpr (IsReader<TF>())
            {
                transfer.Transfer(reference, s.name);
                StoreReference(
                    address, ResolveReference(reference.GetInstanceID(), s.elementClass, transfer.GetFlags(), s.name));
            }
            else
            {
                reference = Scripting::GetInstanceIDFor(*static_cast<ScriptingObjectPtr*>(address));
                transfer.Transfer(reference, s.name);
            }
        }
        else
        {
            ArrayInfo& arrayInfo = *info.arrayInfo;
            std::vector<PPtr<Object>> references;
            if constexpr (IsReader<TF>())
            {
                transfer.TransferSTLStyleArray(references);
                if (transfer.HasError())
                    return;
                const int count = static_cast<int>(references.size());
                if (arrayInfo.length != count)
                {
                    arrayInfo.array = scripting_array_new(s.elementClass, sizeof(void*), count);
                    arrayInfo.length = count;
                }
                for (int i = 0; i < count; ++i)
                    SetScriptingArrayObjectElement(
                        arrayInfo.array, i,
                        ResolveReference(references[i].GetInstanceID(), s.elementClass, transfer.GetFlags(), s.name));
            }
            else
            {
                references.resize(static_cast<size_t>(std::max(arrayInfo.length, 0)));
                for (size_t i = 0; i < references.size(); ++i)
                    references[i] = Scripting::GetInstanceIDFor(
                        *GetScriptingArrayObjectElement(arrayInfo.array, static_cast<int>(i)));
                transfer.TransferSTLStyleArray(references);
            }
        }
    }

    template<bool kArray>
    static void ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TF& transfer = info.GetTransfer<TF>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        SerializationCommandCursor nested = info.commands->TakeNested(s.nestedCommandCount);
        if constexpr (!kArray)
        {
            GeneralMonoObject instance;
            if (info.instance.object == nullptr || !s.isValueType)
                instance = GetOrCreateObjectStoredInField(s, info.instance, true);
            else
            {
                const int32_t offset = info.instance.isObject ? s.offset
                                                              : info.instance.valueOffset + s.offset -
                                                                    static_cast<int32_t>(kMonoObjectHeaderSize);
                instance = GeneralMonoObject(false, info.instance.object, s.fieldClass, offset);
            }
            // No container to hold the value: a throw-away instance still
            // takes the stored bytes, so the stream stays in step.
            if (instance.object == nullptr)
                instance = GeneralMonoObject(true, scripting_object_new(s.fieldClass), s.fieldClass, -1);
            RunSerializationCommands(instance, nested, &transfer);
        }
        else
        {
            ArrayInfo& arrayInfo = *info.arrayInfo;
            ScriptingClassPtr elementClass = s.elementClass;
            int32_t count = 0;
            if constexpr (IsReader<TF>())
            {
                // Elements without commands take no bytes, so only those with
                // commands can be bounded by what is left; the others by a
                // fixed ceiling.
                count = ReadBoundedCount(transfer, nested.count != 0 ? 1 : 0);
                if (count < 0 || (nested.count == 0 && count > kMaxCountOfEmptyElements))
                {
                    if (count > 0)
                        transfer.GetCachedReader().CheckCountFits(~size_t(0), 1);
                    return;
                }
                if (arrayInfo.length != count)
                {
                    arrayInfo.array =
                        scripting_array_new(elementClass, scripting_class_array_element_size(elementClass), count);
                    arrayInfo.length = count;
                }
            }
            else
            {
                count = std::max(arrayInfo.length, 0);
                transfer.Transfer(count, "size");
            }
            if (count == 0)
                return;
            const bool valueType = scripting_class_is_valuetype(elementClass);
            const int elementSize =
                scripting_array_element_size(scripting_object_get_class(ToScriptingObject(arrayInfo.array)));
            for (int i = 0; i < count; ++i)
            {
                if constexpr (IsReader<TF>())
                    if (transfer.HasError())
                        return;
                GeneralMonoObject element;
                if (valueType)
                    element = GeneralMonoObject(false, ToScriptingObject(arrayInfo.array), elementClass,
                                                static_cast<int32_t>(kMonoArrayDataOffset) + i * elementSize);
                else
                {
                    ScriptingObjectPtr object = *GetScriptingArrayObjectElement(arrayInfo.array, i);
                    if (object == nullptr)
                    {
                        object = CreateScriptingObjectLogConstructorException(elementClass);
                        SetScriptingArrayObjectElement(arrayInfo.array, i, object);
                    }
                    element = GeneralMonoObject(true, object, elementClass, -1);
                }
                nested.Restart();
                RunSerializationCommands(element, nested, &transfer);
            }
        }
    }

    static void LinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        LinearCollectionField collection(info.instance, arguments.staticInfo);
        ArrayInfo array = CollectionArrayOf(collection, info.instance);
        if constexpr (!IsReader<TF>())
        {
            if (array.length == -1)
            {
                ScriptingClassPtr element = arguments.staticInfo.elementClass;
                array.array = scripting_array_new(element, scripting_class_array_element_size(element), 0);
                array.length = 0;
            }
        }
        RunCollectionElements(arguments, info, array);
        if constexpr (IsReader<TF>())
            if (array.length != -1)
                collection.SetArray(array);
    }

    static void Callback(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        const bool wanted = IsReader<TF>() ? arguments.afterDeserialize : arguments.beforeSerialize;
        if (!wanted)
            return;
        if ((info.GetTransfer<TF>().GetFlags() & kNoSerializationCallbacksInstructionFlag) != 0)
            return;
        InvokeCallbackMethod(arguments, info);
    }

    // A list of empty serializable elements takes no bytes at all; a stored
    // count above this is refused rather than allocated.
    static constexpr int32_t kMaxCountOfEmptyElements = 1 << 16;
};

template<class TF>
void CreateAndRegisterTraits(TransferType type)
{
    TransferFunctionScriptingTraits* traits = KAVEX_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    InitializeTransferFunctionScriptingTraitsFor<TF>(*traits);
    AddTransferFunctionScriptingTraitsToCache(type, traits);
}
} // namespace

template<>
void InitializeTransferFunctionScriptingTraitsFor<StreamedBinaryRead<false>>(TransferFunctionScriptingTraits& traits)
{
    FillScriptingTraitsTable<BinaryHandlers<StreamedBinaryRead<false>>>(traits);
    traits.plainValueSize = &BinaryHandlers<StreamedBinaryRead<false>>::PlainValueSize;
    traits.plainRun = &BinaryHandlers<StreamedBinaryRead<false>>::PlainRun;
}
template<>
void InitializeTransferFunctionScriptingTraitsFor<StreamedBinaryRead<true>>(TransferFunctionScriptingTraits& traits)
{
    FillScriptingTraitsTable<BinaryHandlers<StreamedBinaryRead<true>>>(traits);
}
template<>
void InitializeTransferFunctionScriptingTraitsFor<StreamedBinaryWrite<false>>(TransferFunctionScriptingTraits& traits)
{
    FillScriptingTraitsTable<BinaryHandlers<StreamedBinaryWrite<false>>>(traits);
    traits.plainValueSize = &BinaryHandlers<StreamedBinaryWrite<false>>::PlainValueSize;
    traits.plainRun = &BinaryHandlers<StreamedBinaryWrite<false>>::PlainRun;
}

void AddCommonTransferFunctionsToScriptingTraitsCache()
{
    CreateAndRegisterTraits<StreamedBinaryRead<false>>(kTransferTypeStreamedBinaryRead);
    CreateAndRegisterTraits<StreamedBinaryRead<true>>(kTransferTypeStreamedBinaryReadSwapped);
    CreateAndRegisterTraits<StreamedBinaryWrite<false>>(kTransferTypeStreamedBinaryWrite);
    CreateAndRegisterTraits<GenerateTypeTreeTransfer>(kTransferTypeGenerateTypeTree);
    CreateAndRegisterTraits<RemapPPtrTransfer>(kTransferTypeRemapPPtr);
    CreateAndRegisterTraits<SafeBinaryRead>(kTransferTypeSafeBinaryRead);
    CreateAndRegisterTraits<ReportScriptingObjectsTransfer>(kTransferTypeReportScriptingObjects);
}

void RebuildTransferFunctionScriptingTraitsCache()
{
    ClearTransferFunctionScriptingTraitsCache();
    AddCommonTransferFunctionsToScriptingTraitsCache();
    GlobalCallbacks::Get().addTransferFunctionScriptingTraits.Invoke();
}

template<>
TransferRequestSignature TransferRequestSignature::For<StreamedBinaryRead<false>>(uint32_t)
{
    return TransferRequestSignature(kTransferTypeStreamedBinaryRead);
}
template<>
TransferRequestSignature TransferRequestSignature::For<StreamedBinaryRead<true>>(uint32_t)
{
    return TransferRequestSignature(kTransferTypeStreamedBinaryReadSwapped);
}
template<>
TransferRequestSignature TransferRequestSignature::For<StreamedBinaryWrite<false>>(uint32_t)
{
    return TransferRequestSignature(kTransferTypeStreamedBinaryWrite);
}
template<>
TransferRequestSignature TransferRequestSignature::For<SafeBinaryRead>(uint32_t)
{
    return TransferRequestSignature(kTransferTypeSafeBinaryRead);
}
template<>
TransferRequestSignature TransferRequestSignature::For<GenerateTypeTreeTransfer>(uint32_t)
{
    return TransferRequestSignature(kTransferTypeGenerateTypeTree);
}
template<>
TransferRequestSignature TransferRequestSignature::For<RemapPPtrTransfer>(uint32_t)
{
    // Remapping visits only what can reach an engine object, whatever flags
    // it runs with.
    return TransferRequestSignature(kTransferTypeRemapPPtr, true);
}

template<class TransferFunction>
void TransferScriptingObject(TransferFunction& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             const MonoScriptCache* scriptCache)
{
    RunScriptingObjectQueue(&transfer, TransferRequestSignature::For<TransferFunction>(transfer.GetFlags()), object,
                            klass, scriptCache);
}

template void TransferScriptingObject<StreamedBinaryWrite<false>>(StreamedBinaryWrite<false>&, ScriptingObjectPtr,
                                                                  ScriptingClassPtr, const MonoScriptCache*);
template void TransferScriptingObject<StreamedBinaryRead<false>>(StreamedBinaryRead<false>&, ScriptingObjectPtr,
                                                                 ScriptingClassPtr, const MonoScriptCache*);
template void TransferScriptingObject<RemapPPtrTransfer>(RemapPPtrTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                                         const MonoScriptCache*);
template void TransferScriptingObject<GenerateTypeTreeTransfer>(GenerateTypeTreeTransfer&, ScriptingObjectPtr,
                                                                ScriptingClassPtr, const MonoScriptCache*);
template void TransferScriptingObject<SafeBinaryRead>(SafeBinaryRead&, ScriptingObjectPtr, ScriptingClassPtr,
                                                      const MonoScriptCache*);
template void TransferScriptingObject<StreamedBinaryRead<true>>(StreamedBinaryRead<true>&, ScriptingObjectPtr,
                                                                ScriptingClassPtr, const MonoScriptCache*);
