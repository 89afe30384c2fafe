#pragma once

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"

// The handler families that a transfer's traits table names. Each transfer
// specialises ScriptingTransferHandlers<TransferFunction> with the bodies;
// the handlers below are the entry points the tables store. The boolean
// argument names the form of the field: false for one value, true for the
// collection handler of an array or List field (the run state's ArrayInfo).
template<class TransferFunction>
struct ScriptingTransferHandlers;

template<class TransferFunction, bool kCollection, class T>
void Transfer_Blittable(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ScriptingTransferHandlers<TransferFunction>::template Blittable<kCollection, T>(arguments, info);
}

template<class TransferFunction, class T>
void Transfer_Blittable_FixedBufferField(const SerializationCommandArguments& arguments,
                                         RuntimeSerializationCommandInfo& info)
{
    ScriptingTransferHandlers<TransferFunction>::template FixedBuffer<T>(arguments, info);
}

template<class TransferFunction, bool kCollection>
void Transfer_String(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ScriptingTransferHandlers<TransferFunction>::template String<kCollection>(arguments, info);
}

template<class TransferFunction, class T, bool kCollection>
void Transfer_SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ScriptingTransferHandlers<TransferFunction>::template SimpleNativeClass<T, kCollection>(arguments, info);
}

template<class TransferFunction, bool kCollection>
void Transfer_KavexEngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ScriptingTransferHandlers<TransferFunction>::template EngineObject<kCollection>(arguments, info);
}

template<class TransferFunction, bool kCollection>
void Transfer_ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ScriptingTransferHandlers<TransferFunction>::template ManagedObject<kCollection>(arguments, info);
}

template<class TransferFunction>
void TransferField_LinearCollection(const SerializationCommandArguments& arguments,
                                    RuntimeSerializationCommandInfo& info)
{
    ScriptingTransferHandlers<TransferFunction>::LinearCollection(arguments, info);
}

template<class TransferFunction>
void InvokeMethod(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
{
    ScriptingTransferHandlers<TransferFunction>::Callback(arguments, info);
}

// Empties the table and fills it with the transfer's rows, handlers and
// groups. Defined for JSONRead and JSONWrite.
template<class TransferFunction>
void InitializeTransferFunctionScriptingTraitsFor(TransferFunctionScriptingTraits& traits);

// The rows that the JSON tables share, in their order; `fill` appends one
// row with the handlers of its family for the given native type.

// The address of the value a command names in its target.
inline void* CommandFieldAddress(const SerializationCommandArguments& arguments,
                                 const RuntimeSerializationCommandInfo& info)
{
    return info.instance.FieldAddress(arguments.staticInfo.offset);
}

// The target of a struct field: the struct where it is stored.
inline GeneralMonoObject NestedStructTarget(const SerializationCommandArguments& arguments,
                                            const GeneralMonoObject& target)
{
    GeneralMonoObject nested;
    nested.isObject = false;
    nested.object = target.object;
    nested.klass = arguments.staticInfo.fieldClass;
    nested.valueOffset =
        target.isObject ? arguments.staticInfo.offset
                        : target.valueOffset + arguments.staticInfo.offset - static_cast<int>(kMonoObjectHeaderSize);
    return nested;
}

// Calls a callback command's method on the target (object or struct data);
// an exception is logged by the invocation.
void InvokeSerializationCallback(const SerializationCommandArguments& arguments,
                                 const RuntimeSerializationCommandInfo& info);
