#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/Format.h"

void RunSerializationCommands(const GeneralMonoObject& instance, SerializationCommandCursor& cursor, void* transfer)
{
    RuntimeSerializationCommandInfo info;
    info.instance = instance;
    info.commands = &cursor;
    info.transfer = transfer;
    while (cursor.next < cursor.end)
    {
        const SerializationCommand& command = *cursor.next;
        cursor.Advance(1);
        command.transferFunction(command.arguments, info);
    }
}

void DoNothing(const SerializationCommandArguments&, RuntimeSerializationCommandInfo&) {}

// --- The traits cache --------------------------------------------------------

namespace
{
dynamic_array<const TransferFunctionScriptingTraits*>& TraitsCache()
{
    static dynamic_array<const TransferFunctionScriptingTraits*> cache(kMemSerialization);
    return cache;
}

std::vector<SerializationCacheBuilderFn>& CacheBuilders()
{
    static std::vector<SerializationCacheBuilderFn> builders;
    return builders;
}
} // namespace

void AddTransferFunctionScriptingTraitsToCache(const TransferType& transferType,
                                               const TransferFunctionScriptingTraits* traits)
{
    dynamic_array<const TransferFunctionScriptingTraits*>& cache = TraitsCache();
    while (cache.size() <= transferType)
        cache.push_back(nullptr);
    cache[transferType] = traits;
}

void ClearTransferFunctionScriptingTraitsCache()
{
    dynamic_array<const TransferFunctionScriptingTraits*>& cache = TraitsCache();
    for (const TransferFunctionScriptingTraits*& entry : cache)
    {
        if (entry == nullptr)
            continue;
        TransferFunctionScriptingTraits* traits = const_cast<TransferFunctionScriptingTraits*>(entry);
        traits->groups.clear();
        KAVEX_DELETE(traits, kMemSerialization);
        entry = nullptr;
    }
    cache.clear();
}

const TransferFunctionScriptingTraits* GetScriptingTraitsForTransferType(const TransferType& transferType)
{
    const dynamic_array<const TransferFunctionScriptingTraits*>& cache = TraitsCache();
    return transferType < cache.size() ? cache[transferType] : nullptr;
}

// --- Building queues ---------------------------------------------------------

namespace
{
SerializationCommand MakeFieldCommand(const TransferField_Info& info)
{
    SerializationCommand command;
    StaticTransferFieldInfo& s = command.arguments.staticInfo;
    s.field = info.field;
    s.name = info.name;
    s.typeName = scripting_class_get_name(info.fieldClass);
    s.fieldClass = info.fieldClass;
    s.fieldType = info.fieldType;
    s.offset = scripting_field_get_offset(info.field);
    s.metaFlags = info.metaFlags;
    s.elementClass = info.fieldClass;
    s.elementType = info.fieldType;
    s.isValueType = scripting_class_is_valuetype(info.fieldClass);
    return command;
}

void AppendNested(SerializationCommandQueueBuilder& builder, SerializationCommand& command,
                  SerializationCommandQueueBuilder& nested)
{
    command.arguments.staticInfo.nestedCommandCount = static_cast<int32_t>(nested.commands.size());
    builder.commands.push_back(command);
    for (const SerializationCommand& c : nested.commands)
        builder.commands.push_back(c);
    builder.depthErrorReported = builder.depthErrorReported || nested.depthErrorReported;
}

// The callback's method as the class implements it (its own or inherited).
ScriptingMethodPtr FindCallbackMethod(ScriptingClassPtr klass, const char* name)
{
    for (ScriptingClassPtr k = klass; k != nullptr; k = scripting_class_get_parent(k))
    {
        ScriptingMethodPtr method = scripting_class_get_method_from_name(k, name, 0);
        if (method != nullptr)
            return method;
    }
    return nullptr;
}

void AppendCallback(const BuildSerializationCommandQueueArgs& args, SerializationCommandQueueBuilder& builder,
                    const char* name, bool before)
{
    // Queues of references only serve remapping, which runs no callbacks.
    if (args.traits->invokeMethod == nullptr || args.signature.onlyObjectReferences)
        return;
    ScriptingMethodPtr method = FindCallbackMethod(args.klass, name);
    if (method == nullptr)
        return;
    SerializationCommand command;
    command.transferFunction = args.traits->invokeMethod;
    command.arguments.staticInfo.name = "";
    command.arguments.method = method;
    command.arguments.beforeSerialize = before;
    command.arguments.afterDeserialize = !before;
    builder.commands.push_back(command);
}

core::string QualifiedFieldName(ScriptingFieldPtr field)
{
    ScriptingClassPtr owner = scripting_field_get_parent(field);
    const char* ns = scripting_class_get_namespace(owner);
    if (ns != nullptr && ns[0] != '\0')
        return Format("%s::%s.%s", ns, scripting_class_get_name(owner), scripting_field_get_name(field));
    return Format("%s.%s", scripting_class_get_name(owner), scripting_field_get_name(field));
}

void ReportDepthLimit(const TransferField_Info& info)
{
    core::string hierarchy;
    int level = kMaxSerializationDepth + 1;
    for (const TransferField_Info* i = &info; i != nullptr; i = i->parent, --level)
        hierarchy += Format("%i: %s\n", level, QualifiedFieldName(i->field).c_str());
    WarningString(Format("Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle "
                         "in one or more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                         static_cast<int>(kMaxSerializationDepth), QualifiedFieldName(info.field).c_str(),
                         hierarchy.c_str()));
}

bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* ns, const char* name)
{
    return klass != nullptr && scripting_class_get_image(klass) == scripting_get_corlib() &&
           strcmp(scripting_class_get_name(klass), name) == 0 && strcmp(scripting_class_get_namespace(klass), ns) == 0;
}

bool IsDictionary(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "System.Collections.Generic", "Dictionary`2");
}

void EmitSerializationCommandsForField(const TransferFunctionScriptingTraits& traits, TransferField_Info& info,
                                       SerializationCommandQueueBuilder& builder, AllowNameConversions*& renames);

void EmitSerializationCommandsForLinearCollectionOfManagedObjectsField(const TransferFunctionScriptingTraits& traits,
                                                                       const TransferArrayField_Info& info,
                                                                       SerializationCommand& command,
                                                                       SerializationCommandQueueBuilder& builder,
                                                                       AllowNameConversions*& renames)
{
    if (!CanTransferTypeAsNestedObject(info.elementClass))
        return;
    BuildSerializationCommandQueueArgs nestedArgs;
    nestedArgs.klass = info.elementClass;
    nestedArgs.coreClasses = info.coreClasses;
    nestedArgs.depth = info.depth;
    nestedArgs.signature = info.signature;
    nestedArgs.traits = &traits;
    SerializationCommandQueueBuilder nested;
    nested.depthErrorReported = builder.depthErrorReported;
    BuildSerializationCommandQueueFor(nestedArgs, nested, renames, false, &info);
    if (info.signature.onlyObjectReferences && nested.commands.empty())
    {
        builder.depthErrorReported = builder.depthErrorReported || nested.depthErrorReported;
        return;
    }
    command.arguments.staticInfo.elementTransferFunction = traits.managedObjectGroup.arrayTransferFunction;
    command.arguments.staticInfo.elementTypeName = scripting_class_get_name(info.elementClass);
    AppendNested(builder, command, nested);
}

void EmitSerializationCommandsForField(const TransferFunctionScriptingTraits& traits, TransferField_Info& info,
                                       SerializationCommandQueueBuilder& builder, AllowNameConversions*& renames)
{
    const CoreScriptingClasses& core = *info.coreClasses;
    const bool onlyReferences = info.signature.onlyObjectReferences;

    // A. Arrays and Lists.
    if (info.fieldType == kScriptingTypeSingleDimensionArray || scripting_class_is_list(info.fieldClass))
    {
        TransferArrayField_Info arrayInfo;
        static_cast<TransferField_Info&>(arrayInfo) = info;
        arrayInfo.depth = info.depth + 1;
        arrayInfo.parent = info.parent;
        arrayInfo.elementClass = scripting_class_get_element_class(info.fieldClass);
        if (arrayInfo.elementClass == nullptr)
            return;
        arrayInfo.elementType = scripting_class_get_type_code(arrayInfo.elementClass);
        if (info.fieldType == kScriptingTypeSingleDimensionArray && mono_class_get_rank(info.fieldClass) != 1)
            return;

        SerializationCommand command = MakeFieldCommand(info);
        command.transferFunction = traits.linearCollection;
        command.arguments.staticInfo.elementClass = arrayInfo.elementClass;
        command.arguments.staticInfo.elementType = arrayInfo.elementType;

        const SerializationCommandGroup* group =
            SerializationCommandGroupFor(traits, arrayInfo.elementClass, info.field, core);
        if (group != nullptr && group->arrayTransferFunction != nullptr)
        {
            command.arguments.staticInfo.metaFlags |= group->metaFlags;
            if (onlyReferences && !group->canHoldObjectReferences)
                return;
            command.arguments.staticInfo.elementTransferFunction = group->arrayTransferFunction;
            builder.commands.push_back(command);
            return;
        }
        if (group == nullptr && !scripting_class_is_array(arrayInfo.elementClass) &&
            !scripting_class_is_list(arrayInfo.elementClass) &&
            (arrayInfo.elementType == kScriptingTypeValueType || arrayInfo.elementType == kScriptingTypeClass))
            EmitSerializationCommandsForLinearCollectionOfManagedObjectsField(traits, arrayInfo, command, builder,
                                                                              renames);
        return;
    }

    // B. Fixed-size buffers of a nested struct.
    if (info.fieldType == kScriptingTypeValueType && info.parent != nullptr)
    {
        if (ScriptingClassPtr element = scripting_field_get_fixed_buffer_element(info.field))
        {
            for (const SerializationCommandGroup& group : traits.groups)
            {
                if (group.klass != element)
                    continue;
                if (group.fixedBufferTransferFunction == nullptr)
                    return;
                SerializationCommand command = MakeFieldCommand(info);
                command.transferFunction = group.fixedBufferTransferFunction;
                command.arguments.staticInfo.metaFlags |= group.metaFlags | kFixedBufferMetaFlag;
                command.arguments.staticInfo.elementType = kScriptingTypeValueType;
                builder.commands.push_back(command);
                return;
            }
            return;
        }
    }

    // C. A group of the traits.
    const SerializationCommandGroup* group = SerializationCommandGroupFor(traits, info.fieldClass, info.field, core);
    if (group != nullptr && group->transferFunction != nullptr)
    {
        if (onlyReferences && !group->canHoldObjectReferences)
            return;
        SerializationCommand command = MakeFieldCommand(info);
        command.transferFunction = group->transferFunction;
        command.arguments.staticInfo.metaFlags |= group->metaFlags;
        builder.commands.push_back(command);
        return;
    }
    if (scripting_class_is_enum(info.fieldClass))
        return; // refused 64-bit enum (reported) or an enum without group

    // D. Nested objects.
    // The core classes have no ExposedReference`1 here, so no generic
    // instance qualifies.
    if ((info.fieldType == kScriptingTypeValueType || info.fieldType == kScriptingTypeClass) &&
        CanTransferTypeAsNestedObject(info.fieldClass))
    {
        BuildSerializationCommandQueueArgs nestedArgs;
        nestedArgs.klass = info.fieldClass;
        nestedArgs.coreClasses = info.coreClasses;
        nestedArgs.depth = info.depth + 1;
        nestedArgs.signature = info.signature;
        nestedArgs.traits = &traits;
        SerializationCommandQueueBuilder nested;
        nested.depthErrorReported = builder.depthErrorReported;
        BuildSerializationCommandQueueFor(nestedArgs, nested, renames, false, &info);
        if (onlyReferences && nested.commands.empty())
        {
            builder.depthErrorReported = builder.depthErrorReported || nested.depthErrorReported;
            return;
        }
        SerializationCommand command = MakeFieldCommand(info);
        command.transferFunction = traits.managedObjectGroup.transferFunction;
        AppendNested(builder, command, nested);
    }
    // E. Anything else gets no command.
}
} // namespace

bool CanTransferTypeAsNestedObject(ScriptingClassPtr klass)
{
    if (klass == nullptr || !scripting_class_is_serializable(klass) || scripting_class_is_abstract(klass) ||
        scripting_class_is_interface(klass) || scripting_class_get_image(klass) == scripting_get_corlib())
        return false;
    if (MonoManager* manager = GetMonoManagerPtr())
        return manager->GetAssemblyIndexFromImage(scripting_class_get_image(klass)) != -1;
    return true;
}

const SerializationCommandGroup* SerializationCommandGroupFor(const TransferFunctionScriptingTraits& traits,
                                                              ScriptingClassPtr klass, ScriptingFieldPtr field,
                                                              const CoreScriptingClasses&)
{
    if (klass == nullptr)
        return nullptr;
    if (scripting_class_is_enum(klass))
    {
        ScriptingClassPtr base = scripting_class_from_type(scripting_class_enum_basetype(klass));
        const int code = base != nullptr ? scripting_class_get_type_code(base) : 0;
        if (code == kScriptingTypeI8 || code == kScriptingTypeU8)
        {
            ErrorString(Format("Unsupported enum type '%s' used for field '%s' in class '%s'",
                               scripting_class_get_name(klass), scripting_field_get_name(field),
                               scripting_class_get_name(scripting_field_get_parent(field))));
            return nullptr;
        }
        klass = base;
    }
    for (const SerializationCommandGroup& group : traits.groups)
        if (group.klass != nullptr && group.klass == klass)
            return &group;
    if (scripting_class_get_type_code(klass) == kScriptingTypeClass && traits.engineObjectGroup.klass != nullptr &&
        scripting_class_is_subclass_of(klass, traits.engineObjectGroup.klass))
        return &traits.engineObjectGroup;
    return nullptr;
}

bool ShouldTransferField(SerializationCommandQueueBuilder& builder, ScriptingClassPtr klass, int depth,
                         TransferField_Info& info, const CoreScriptingClasses& coreClasses)
{
    info.metaFlags = 0;
    if ((info.attributes & (kScriptingFieldStatic | kScriptingFieldInitOnly | kScriptingFieldNotSerialized)) != 0)
        return false;
    if (info.fieldClass == nullptr || IsDictionary(info.fieldClass))
        return false;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (info.fieldType == kScriptingTypeClass)
    {
        ScriptingClassPtr delegate = common.multicastDelegate;
        if (delegate != nullptr && scripting_class_is_subclass_of(info.fieldClass, delegate))
            return false;
        if (info.fieldClass == klass &&
            (coreClasses.object == nullptr || !scripting_class_is_subclass_of(klass, coreClasses.object)))
            return false;
    }
    if (depth > kMaxSerializationDepth &&
        (info.fieldType == kScriptingTypeClass || info.fieldType == kScriptingTypeSingleDimensionArray ||
         scripting_class_is_list(info.fieldClass)))
    {
        if (!builder.depthErrorReported)
        {
            ReportDepthLimit(info);
            builder.depthErrorReported = true;
        }
        return false;
    }
    if (strchr(info.name, '.') != nullptr)
        return false;
    if ((info.attributes & kScriptingFieldAccessMask) == kScriptingFieldPublicAccess)
        return true;
    if (coreClasses.serializePrivateVariables != nullptr &&
        scripting_class_has_attribute(klass, coreClasses.serializePrivateVariables))
        return true;
    return coreClasses.serializeField != nullptr &&
           scripting_field_has_attribute(klass, info.field, coreClasses.serializeField);
}

void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args,
                                       SerializationCommandQueueBuilder& builder, AllowNameConversions*& renames,
                                       bool isParentWalk, const TransferField_Info* parent)
{
    if (args.klass == nullptr || args.traits == nullptr)
        return;
    const CoreScriptingClasses& core = args.coreClasses != nullptr ? *args.coreClasses : GetCoreScriptingClasses();
    const bool callbacks = !isParentWalk && core.iSerializationCallbackReceiver != nullptr &&
                           scripting_class_is_subclass_of(args.klass, core.iSerializationCallbackReceiver);
    if (callbacks)
        AppendCallback(args, builder, "OnBeforeSerialize", true);

    ScriptingClassPtr parentClass = scripting_class_get_parent(args.klass);
    if (parentClass != nullptr && parentClass != core.monoBehaviour && parentClass != core.scriptableObject &&
        parentClass != core.object && !IsDictionary(parentClass) &&
        scripting_class_get_image(parentClass) != scripting_get_corlib())
    {
        BuildSerializationCommandQueueArgs parentArgs = args;
        parentArgs.klass = parentClass;
        BuildSerializationCommandQueueFor(parentArgs, builder, renames, true, parent);
    }

    ScriptingTempVector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(args.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        TransferField_Info info;
        info.field = field;
        info.fieldClass = scripting_field_get_class(field);
        info.fieldTypeHandle = scripting_field_get_type(field);
        info.fieldType = info.fieldClass != nullptr ? scripting_class_get_type_code(info.fieldClass) : 0;
        info.attributes = scripting_field_get_flags(field);
        info.name = scripting_field_get_name(field);
        info.signature = args.signature;
        info.depth = args.depth;
        info.coreClasses = &core;
        info.parent = parent;
        if (ShouldTransferField(builder, args.klass, args.depth, info, core))
            EmitSerializationCommandsForField(*args.traits, info, builder, renames);
    }

    if (callbacks)
        AppendCallback(args, builder, "OnAfterDeserialize", false);
}

void FusePlainFieldRuns(const TransferFunctionScriptingTraits& traits, SerializationCommandArray& commands)
{
    if (traits.plainRun == nullptr || traits.plainValueSize == nullptr)
        return;
    // A nested object's commands are run by their owner through a cursor of
    // its own, so a run never leaves the slice it starts in.
    std::vector<size_t> sliceEnds;
    const size_t count = commands.size();
    size_t i = 0;
    while (i < count)
    {
        while (!sliceEnds.empty() && sliceEnds.back() <= i)
            sliceEnds.pop_back();
        const size_t sliceEnd = sliceEnds.empty() ? count : sliceEnds.back();
        SerializationCommand& first = commands[i];
        const int firstSize = traits.plainValueSize(first.transferFunction);
        if (firstSize == 0)
        {
            if (first.arguments.staticInfo.nestedCommandCount > 0)
                sliceEnds.push_back(i + 1 + size_t(first.arguments.staticInfo.nestedCommandCount));
            ++i;
            continue;
        }
        size_t end = i + 1;
        int32_t bytes = firstSize;
        while (end < sliceEnd)
        {
            const StaticTransferFieldInfo& next = commands[end].arguments.staticInfo;
            const int size = traits.plainValueSize(commands[end].transferFunction);
            if (size == 0 || next.offset != first.arguments.staticInfo.offset + bytes)
                break;
            bytes += size;
            ++end;
        }
        if (end - i > 1)
        {
            first.transferFunction = traits.plainRun;
            first.arguments.staticInfo.nestedCommandCount = static_cast<int32_t>(end - i - 1);
            first.arguments.plainRunBytes = bytes;
        }
        i = end;
    }
}

// --- Per-class caches --------------------------------------------------------

void DeleteCachedSerializationData(CachedSerializationData* data)
{
    if (data != nullptr)
        KAVEX_DELETE(data, kMemMono);
}

void RegisterSerializationCacheBuilder(SerializationCacheBuilderFn fn)
{
    std::vector<SerializationCacheBuilderFn>& builders = CacheBuilders();
    if (std::find(builders.begin(), builders.end(), fn) == builders.end())
        builders.push_back(fn);
}

void UnregisterSerializationCacheBuilder(SerializationCacheBuilderFn fn)
{
    std::vector<SerializationCacheBuilderFn>& builders = CacheBuilders();
    builders.erase(std::remove(builders.begin(), builders.end(), fn), builders.end());
}

void WriteQueueForTransferSignatureIntoCache(const TransferFunctionScriptingTraits& traits,
                                             const TransferRequestSignature& signature, ScriptingClassPtr klass,
                                             CachedSerializationData& data, bool& depthReported)
{
    if (data.count >= CachedSerializationData::kSlotCount)
    {
        ErrorString("A script class's serialization data has no free slot for another command queue");
        return;
    }
    BuildSerializationCommandQueueArgs args;
    args.klass = klass;
    args.coreClasses = &GetCoreScriptingClasses();
    args.depth = 0;
    args.signature = signature;
    args.traits = &traits;
    SerializationCommandQueueBuilder builder;
    builder.depthErrorReported = depthReported;
    AllowNameConversions* renames = nullptr;
    BuildSerializationCommandQueueFor(args, builder, renames, false, nullptr);

    CachedSerializationSlot& slot = data.slots[data.count++];
    slot.signature = signature;
    slot.commands.resize_uninitialized(builder.commands.size());
    std::copy(builder.commands.begin(), builder.commands.end(), slot.commands.begin());
    FusePlainFieldRuns(traits, slot.commands);
    depthReported = depthReported || builder.depthErrorReported;
}

void WriteQueueForTransferSignatureIntoCache(const TransferRequestSignature& signature, ScriptingClassPtr klass,
                                             CachedSerializationData& data, bool& depthReported)
{
    const TransferFunctionScriptingTraits* traits = GetScriptingTraitsForTransferType(signature.transferType);
    if (traits == nullptr)
        return;
    WriteQueueForTransferSignatureIntoCache(*traits, signature, klass, data, depthReported);
}

CachedSerializationData* BuildSerializationCacheFor(ScriptingClassPtr klass, bool& depthReported)
{
    CachedSerializationData* data = KAVEX_NEW(CachedSerializationData, kMemMono)();
    const TransferRequestSignature prebuilt[] = {
        TransferRequestSignature(kTransferTypeStreamedBinaryRead),
        TransferRequestSignature(kTransferTypeStreamedBinaryWrite),
        TransferRequestSignature(kTransferTypeGenerateTypeTree),
        TransferRequestSignature(kTransferTypeRemapPPtr, true),
        TransferRequestSignature(kTransferTypeSafeBinaryRead),
    };
    for (const TransferRequestSignature& signature : prebuilt)
        WriteQueueForTransferSignatureIntoCache(signature, klass, *data, depthReported);
    for (SerializationCacheBuilderFn fn : CacheBuilders())
        fn(klass, *data, depthReported);
    return data;
}

const SerializationCommandArray* FindCommandsInCache(const MonoScriptCache* scriptCache,
                                                     const TransferRequestSignature& signature, bool& depthReported)
{
    if (scriptCache == nullptr)
        return nullptr;
    CachedSerializationData** installed = &scriptCache->serializationData;
    CachedSerializationData* data = Kavex::atomic_load_explicit(installed, Kavex::memory_order_acquire);
    while (data == nullptr)
    {
        CachedSerializationData* built = BuildSerializationCacheFor(scriptCache->klass, depthReported);
        CachedSerializationData* expected = nullptr;
        if (Kavex::atomic_compare_exchange_strong_explicit(installed, &expected, built, Kavex::memory_order_seq_cst,
                                                           Kavex::memory_order_seq_cst))
            data = built;
        else
        {
            // Another thread installed its data first; use that one.
            DeleteCachedSerializationData(built);
            data = expected;
        }
    }
    for (int i = 0; i < data->count; ++i)
        if (data->slots[i].signature == signature)
            return &data->slots[i].commands;
    return nullptr;
}

void RunScriptingObjectQueue(void* transfer, const TransferRequestSignature& signature, ScriptingObjectPtr object,
                             ScriptingClassPtr klass, const MonoScriptCache* scriptCache)
{
    bool depthReported = false;
    const SerializationCommandArray* queue = FindCommandsInCache(scriptCache, signature, depthReported);
    SerializationCommandQueueBuilder local;
    if (queue == nullptr)
    {
        BuildSerializationCommandQueueArgs args;
        args.klass = klass;
        args.coreClasses = &GetCoreScriptingClasses();
        args.depth = 0;
        args.signature = signature;
        args.traits = GetScriptingTraitsForTransferType(signature.transferType);
        AllowNameConversions* renames = nullptr;
        BuildSerializationCommandQueueFor(args, local, renames, false, nullptr);
        if (args.traits != nullptr)
            FusePlainFieldRuns(*args.traits, local.commands);
        queue = &local.commands;
    }
    SerializationCommandCursor cursor(*queue);
    RunSerializationCommands(GeneralMonoObject(true, object, klass, -1), cursor, transfer);
}

// --- Field adaptors ----------------------------------------------------------

LinearCollectionField::LinearCollectionField(const GeneralMonoObject& owner, const StaticTransferFieldInfo& field)
    : m_ArrayFieldAddress(owner.object != nullptr ? owner.FieldAddress(field.offset) : nullptr),
      m_ElementClass(scripting_class_get_element_class(field.fieldClass))
{
    if (scripting_class_is_list(field.fieldClass) && m_ArrayFieldAddress != nullptr)
    {
        m_List = *static_cast<ScriptingObjectPtr*>(m_ArrayFieldAddress);
        if (m_List == nullptr)
            m_List = CreateScriptingObjectLogConstructorException(field.fieldClass);
    }
}

ArrayInfo LinearCollectionField::GetArray() const
{
    ArrayInfo info;
    if (m_ArrayFieldAddress == nullptr)
        return info;
    if (m_List != nullptr)
    {
        info.array = scripting_list_get_items(m_List);
        info.length = info.array != nullptr ? scripting_list_get_size(m_List) : -1;
        return info;
    }
    info.array = *static_cast<ScriptingArrayPtr*>(m_ArrayFieldAddress);
    info.length = info.array != nullptr ? static_cast<int32_t>(scripting_array_length(info.array)) : -1;
    return info;
}

void LinearCollectionField::StoreList()
{
    if (m_ArrayFieldAddress != nullptr && m_List != nullptr)
        mono_gc_wbarrier_generic_store(m_ArrayFieldAddress, m_List);
}

void LinearCollectionField::SetArray(const ArrayInfo& info)
{
    if (m_ArrayFieldAddress == nullptr)
        return;
    if (m_List != nullptr)
    {
        scripting_list_set_items(m_List, info.array, info.length);
        mono_gc_wbarrier_generic_store(m_ArrayFieldAddress, m_List);
        return;
    }
    mono_gc_wbarrier_generic_store(m_ArrayFieldAddress, ToScriptingObject(info.array));
}

GeneralMonoObject GetOrCreateObjectStoredInField(const StaticTransferFieldInfo& field,
                                                 const GeneralMonoObject& container, bool store)
{
    if (container.object == nullptr)
        return GeneralMonoObject(true, nullptr, nullptr, -1);
    void* address = container.FieldAddress(field.offset);
    ScriptingObjectPtr object = *static_cast<ScriptingObjectPtr*>(address);
    if (object == nullptr)
    {
        object = CreateScriptingObjectLogConstructorException(field.fieldClass);
        if (store && object != nullptr)
            mono_gc_wbarrier_generic_store(address, object);
    }
    return GeneralMonoObject(true, object, field.fieldClass, -1);
}
