#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ReportScriptingObjectsTransfer.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingTraitsTable.h"

using namespace ScriptingTraitsDetail;

void ReportScriptingObjectsTransfer::TransferSTLStyleArray(ArrayOfManagedObjectsTransferer& array, uint32_t)
{
    ArrayInfo& info = *array.arrayInfo;
    if (info.array == nullptr)
        return;
    for (int i = 0; i < info.length; ++i)
    {
        ManagedObjectTransferer element;
        element.commands = array.commands;
        element.instance = PrepareArrayElement(info.array, array.elementClass, i);
        Transfer(element);
    }
}

namespace
{
typedef ReportScriptingObjectsTransfer ReportTransfer;

void ReportManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ReportTransfer& transfer = info.GetTransfer<ReportTransfer>();
    const StaticTransferFieldInfo& s = arguments.staticInfo;
    SerializationCommandCursor nested = info.commands->TakeNested(s.nestedCommandCount);
    ManagedObjectTransferer transferer;
    transferer.commands = &nested;
    transferer.instance = NestedObjectOrPlaceholder(s, info.instance);
    if (transferer.instance.object == nullptr)
        return;
    transfer.Transfer(transferer);
}

void ReportManagedObjectArray(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    const StaticTransferFieldInfo& s = arguments.staticInfo;
    SerializationCommandCursor nested = info.commands->TakeNested(s.nestedCommandCount);
    ArrayOfManagedObjectsTransferer array;
    array.arrayInfo = info.arrayInfo;
    array.elementClass = s.elementClass;
    array.commands = &nested;
    info.GetTransfer<ReportTransfer>().TransferSTLStyleArray(array);
}

// Visits the collection's elements; without an array an empty one stands in
// (so that the nested commands are still consumed). Nothing is stored.
void ReportLinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ArrayInfo array;
    if (info.instance.object != nullptr)
    {
        LinearCollectionField collection(info.instance, arguments.staticInfo);
        array = collection.GetArray();
    }
    if (array.array == nullptr)
    {
        ScriptingClassPtr element = arguments.staticInfo.elementClass;
        array.array = scripting_array_new(element, scripting_class_array_element_size(element), 0);
        array.length = 0;
    }
    RuntimeSerializationCommandInfo elementInfo = info;
    elementInfo.arrayInfo = &array;
    arguments.staticInfo.elementTransferFunction(arguments, elementInfo);
}

void ReportCallback(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    if (arguments.afterDeserialize)
        return;
    InvokeCallbackMethod(arguments, info);
}
} // namespace

template<>
void InitializeTransferFunctionScriptingTraitsFor<ReportScriptingObjectsTransfer>(
    TransferFunctionScriptingTraits& traits)
{
    // No groups: values, strings and native classes get no commands.
    traits.groups.clear();
    traits.invokeMethod = &ReportCallback;
    traits.linearCollection = &ReportLinearCollection;

    SerializationCommandGroup managedObjects;
    managedObjects.transferFunction = &ReportManagedObject;
    managedObjects.arrayTransferFunction = &ReportManagedObjectArray;
    traits.managedObjectGroup = managedObjects;

    SerializationCommandGroup engineObjects;
    engineObjects.klass = GetCoreScriptingClasses().object;
    engineObjects.transferFunction = &DoNothing;
    engineObjects.arrayTransferFunction = &DoNothing;
    traits.engineObjectGroup = engineObjects;
}

template<>
TransferRequestSignature TransferRequestSignature::For<ReportScriptingObjectsTransfer>(uint32_t)
{
    return TransferRequestSignature(kTransferTypeReportScriptingObjects);
}

void TransferScriptingObject(ReportScriptingObjectsTransfer& transfer, ScriptingObjectPtr object,
                             ScriptingClassPtr klass, const MonoScriptCache* scriptCache)
{
    RunScriptingObjectQueue(&transfer, TransferRequestSignature::For<ReportScriptingObjectsTransfer>(), object, klass,
                            scriptCache);
}
