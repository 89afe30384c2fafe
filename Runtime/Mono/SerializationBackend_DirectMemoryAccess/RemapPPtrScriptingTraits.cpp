#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <vector>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingTraitsTable.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

// The command handlers of object-reference remapping: every engine-object
// reference of a script object, depth first in queue order, goes to the
// transfer's functor; with write-back its answer is stored into the field.
// Values that hold no reference are not touched. Nested objects and List
// elements that are null get instances on the way, as in the other
// transfers, so that their references can be visited.

using namespace ScriptingTraitsDetail;

namespace
{
// Pushes a field's meta flags for the references below it, when it has any.
struct ScopedMetaFlags
{
    ScopedMetaFlags(RemapPPtrTransfer& transfer, uint32_t flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlag(flags);
    }
    ~ScopedMetaFlags()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlag();
    }
    RemapPPtrTransfer& m_Transfer;
    bool m_Pushed;
};

struct RemapHandlers
{
    static bool WritesBack(const RemapPPtrTransfer& transfer) { return transfer.IsReadingPPtr(); }

    template<bool kArray, class T>
    static void Blittable(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&)
    {
    }
    template<class T>
    static void FixedBuffer(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&)
    {
    }
    template<bool kArray>
    static void String(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&)
    {
    }

    // Curves and gradients hold no references; as in the other transfers
    // null ones get new wrappers.
    template<bool kArray, class T>
    static void SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            if (info.instance.object != nullptr)
                GetOrCreateWrapperInField(FieldAddress(arguments, info), s.elementClass);
        }
        else
        {
            ArrayInfo& arrayInfo = *info.arrayInfo;
            for (int i = 0; arrayInfo.array != nullptr && i < arrayInfo.length; ++i)
                GetOrCreateWrapperInArray(arrayInfo.array, i, s.elementClass);
        }
    }

    template<bool kArray>
    static void EngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        RemapPPtrTransfer& transfer = info.GetTransfer<RemapPPtrTransfer>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            if (info.instance.object == nullptr)
                return;
            void* address = FieldAddress(arguments, info);
            int instanceID = Scripting::GetInstanceIDFor(*static_cast<ScriptingObjectPtr*>(address));
            {
                ScopedMetaFlags flags(transfer, s.metaFlags);
                transfer.RemapInstanceID(instanceID);
            }
            StoreReference(address, ResolveReference(instanceID, s.elementClass, transfer.GetFlags(), s.name));
        }
        else
        {
            ArrayInfo& arrayInfo = *info.arrayInfo;
            if (arrayInfo.array == nullptr || arrayInfo.length <= 0)
                return;
            // Every ID is taken before the first functor call and every
            // element stored after the last one.
            std::vector<int> ids(static_cast<size_t>(arrayInfo.length), 0);
            for (int i = 0; i < arrayInfo.length; ++i)
                ids[i] = Scripting::GetInstanceIDFor(*GetScriptingArrayObjectElement(arrayInfo.array, i));
            {
                ScopedMetaFlags flags(transfer, s.metaFlags);
                for (int& id : ids)
                    transfer.RemapInstanceID(id);
            }
            for (int i = 0; i < arrayInfo.length; ++i)
                SetScriptingArrayObjectElement(arrayInfo.array, i,
                                               ResolveReference(ids[i], s.elementClass, transfer.GetFlags(), s.name));
        }
    }

    template<bool kArray>
    static void ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        RemapPPtrTransfer& transfer = info.GetTransfer<RemapPPtrTransfer>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        SerializationCommandCursor nested = info.commands->TakeNested(s.nestedCommandCount);
        ScopedMetaFlags flags(transfer, s.metaFlags);
        if constexpr (!kArray)
        {
            const GeneralMonoObject instance = NestedObjectOrPlaceholder(s, info.instance);
            if (instance.object != nullptr)
                RunSerializationCommands(instance, nested, &transfer);
        }
        else
        {
            ArrayInfo& arrayInfo = *info.arrayInfo;
            if (arrayInfo.array == nullptr)
                return;
            for (int i = 0; i < arrayInfo.length; ++i)
            {
                const GeneralMonoObject element = PrepareArrayElement(arrayInfo.array, s.elementClass, i);
                nested.Restart();
                RunSerializationCommands(element, nested, &transfer);
            }
        }
    }

    static void LinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        if (info.instance.object == nullptr)
            return;
        RemapPPtrTransfer& transfer = info.GetTransfer<RemapPPtrTransfer>();
        LinearCollectionField collection(info.instance, arguments.staticInfo);
        ArrayInfo array = collection.GetArray();
        if (array.array == nullptr)
        {
            ScriptingClassPtr element = arguments.staticInfo.elementClass;
            array.array = scripting_array_new(element, scripting_class_array_element_size(element), 0);
            array.length = 0;
        }
        RunCollectionElements(arguments, info, array);
        if (WritesBack(transfer))
            collection.SetArray(array);
    }

    // Rewiring references runs OnBeforeSerialize before and
    // OnAfterDeserialize after the fields; collecting them only the first.
    static void Callback(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        const RemapPPtrTransfer& transfer = info.GetTransfer<RemapPPtrTransfer>();
        if (arguments.afterDeserialize && !WritesBack(transfer))
            return;
        if (arguments.beforeSerialize && (transfer.GetFlags() & kNoSerializationCallbacksInstructionFlag) != 0)
            return;
        InvokeCallbackMethod(arguments, info);
    }
};
} // namespace

template<>
void InitializeTransferFunctionScriptingTraitsFor<RemapPPtrTransfer>(TransferFunctionScriptingTraits& traits)
{
    FillScriptingTraitsTable<RemapHandlers>(traits);
}
