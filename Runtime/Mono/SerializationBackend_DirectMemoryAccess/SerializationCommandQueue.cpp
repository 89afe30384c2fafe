#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Utilities/Format.h"

void RunSerializationCommands(const GeneralMonoObject& target, const SerializationCommandRange& range, void* transfer)
{
    RuntimeSerializationCommandInfo info;
    info.target = target;
    info.range = range;
    info.transfer = transfer;
    while (info.range.next != info.range.end)
    {
        const SerializationCommand& command = *info.range.next;
        ++info.range.next;
        info.range.commandsLeft = static_cast<int>(info.range.end - info.range.next);
        command.handler(command.arguments, info);
    }
}

// --- The traits cache --------------------------------------------------------

namespace
{
dynamic_array<TransferFunctionScriptingTraits*>& TraitsCache()
{
    static dynamic_array<TransferFunctionScriptingTraits*> cache(kMemSerialization);
    return cache;
}

std::vector<SerializationCacheBuilder>& CacheBuilders()
{
    static std::vector<SerializationCacheBuilder> builders;
    return builders;
}
} // namespace

void AddTransferFunctionScriptingTraitsToCache(TransferType transferType, TransferFunctionScriptingTraits* traits)
{
    dynamic_array<TransferFunctionScriptingTraits*>& cache = TraitsCache();
    while (cache.size() <= transferType)
        cache.push_back(nullptr);
    if (cache[transferType] != nullptr && cache[transferType] != traits)
        KAVEX_DELETE(cache[transferType], kMemSerialization);
    cache[transferType] = traits;
}

void ClearTransferFunctionScriptingTraitsCache()
{
    dynamic_array<TransferFunctionScriptingTraits*>& cache = TraitsCache();
    for (TransferFunctionScriptingTraits* traits : cache)
    {
        if (traits == nullptr)
            continue;
        traits->rows.clear();
        KAVEX_DELETE(traits, kMemSerialization);
    }
    cache.clear();
}

void AddCommonTransferFunctionsToScriptingTraitsCache() {}

const TransferFunctionScriptingTraits* GetScriptingTraitsForTransferType(TransferType transferType)
{
    const dynamic_array<TransferFunctionScriptingTraits*>& cache = TraitsCache();
    return transferType < cache.size() ? cache[transferType] : nullptr;
}

// --- Building queues ---------------------------------------------------------

namespace
{
class SerializationQueueBuilder
{
public:
    SerializationQueueBuilder(const BuildSerializationCommandQueueArgs& args)
        : m_Args(args), m_Traits(*args.traits), m_Common(GetCommonScriptingClasses()),
          m_Core(args.coreClasses != nullptr ? *args.coreClasses : GetCoreScriptingClasses()),
          m_DepthWarningGiven(args.depthWarningGiven != nullptr ? *args.depthWarningGiven : false),
          m_SerializeField(scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "SerializeField"))
    {
    }
    ~SerializationQueueBuilder()
    {
        if (m_Args.depthWarningGiven != nullptr)
            *m_Args.depthWarningGiven = m_DepthWarningGiven;
    }

    void BuildClass(ScriptingClassPtr klass, int depth, SerializationCommandQueue& queue)
    {
        const bool callbacks = m_Core.iSerializationCallbackReceiver != nullptr &&
                               scripting_class_is_subclass_of(klass, m_Core.iSerializationCallbackReceiver);
        if (callbacks)
            AddCallback(klass, "OnBeforeSerialize", true, queue);

        // Base-class fields first: from the outermost script parent down.
        std::vector<ScriptingClassPtr> chain;
        for (ScriptingClassPtr k = klass; k != nullptr; k = scripting_class_get_parent(k))
        {
            if (scripting_class_get_image(k) == scripting_get_corlib() || k == m_Core.object)
                break;
            chain.push_back(k);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            ScriptingTempVector<ScriptingFieldPtr> fields;
            scripting_class_get_fields(*it, fields);
            for (ScriptingFieldPtr field : fields)
                if (IsSerializedField(*it, field))
                    AddField(field, depth, queue);
        }

        if (callbacks)
            AddCallback(klass, "OnAfterDeserialize", false, queue);
    }

private:
    // Public fields and those marked [SerializeField]; never static, const,
    // readonly or [NonSerialized] ones.
    bool IsSerializedField(ScriptingClassPtr klass, ScriptingFieldPtr field) const
    {
        const int flags = scripting_field_get_flags(field);
        if ((flags & (kScriptingFieldStatic | kScriptingFieldLiteral | kScriptingFieldInitOnly |
                      kScriptingFieldNotSerialized)) != 0)
            return false;
        if ((flags & kScriptingFieldAccessMask) == kScriptingFieldPublicAccess)
            return true;
        return m_SerializeField != nullptr && scripting_field_has_attribute(klass, field, m_SerializeField);
    }

    bool IsManagedObjectClass(ScriptingClassPtr klass) const
    {
        if (klass == nullptr || scripting_class_is_abstract(klass) || scripting_class_is_interface(klass) ||
            scripting_class_is_array(klass) || scripting_class_is_list(klass) || scripting_class_is_enum(klass))
            return false;
        if (scripting_class_get_image(klass) == scripting_get_corlib())
            return false;
        return scripting_class_is_serializable(klass);
    }

    // The row of a class; null when no row serves it. Reports 64-bit enums.
    const SerializationCommandGroup* GroupFor(ScriptingClassPtr klass, ScriptingFieldPtr field, bool& managedObject)
    {
        managedObject = false;
        if (scripting_class_is_enum(klass))
        {
            ScriptingClassPtr base = scripting_class_from_type(scripting_class_enum_basetype(klass));
            if (base == m_Common.int_64 || base == m_Common.uint_64)
            {
                ErrorString(Format("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                   scripting_class_get_name(klass), scripting_field_get_name(field),
                                   scripting_class_get_name(scripting_field_get_parent(field))));
                return nullptr;
            }
            klass = base;
        }
        for (const SerializationCommandGroup& row : m_Traits.rows)
            if (row.klass != nullptr && row.klass == klass)
                return &row;
        if (m_Traits.engineObjectGroup.klass != nullptr &&
            scripting_class_is_subclass_of(klass, m_Traits.engineObjectGroup.klass))
            return &m_Traits.engineObjectGroup;
        if (IsManagedObjectClass(klass))
        {
            managedObject = true;
            return &m_Traits.managedObjectGroup;
        }
        return nullptr;
    }

    bool Admits(const SerializationCommandGroup& group) const
    {
        return !m_Args.referencesOnly || group.holdsReferences;
    }

    // Class, array and List fields below the limit; the first refused field
    // of the builder is reported.
    bool WithinDepth(ScriptingFieldPtr field, int depth)
    {
        if (depth <= kMaxSerializationDepth)
            return true;
        if (!m_DepthWarningGiven)
        {
            m_DepthWarningGiven = true;
            core::string hierarchy;
            for (size_t i = 0; i < m_FieldChain.size(); ++i)
                hierarchy += Format("%d: %s.%s\n", static_cast<int>(i),
                                    scripting_class_get_name(scripting_field_get_parent(m_FieldChain[i])),
                                    scripting_field_get_name(m_FieldChain[i]));
            const core::string at = Format("%s.%s", scripting_class_get_name(scripting_field_get_parent(field)),
                                           scripting_field_get_name(field));
            WarningString(Format("Serialization depth limit %i exceeded at '%s'. There may be an object composition "
                                 "cycle in one or more of your serialized classes.\n\nSerialization hierarchy:\n%s",
                                 static_cast<int>(kMaxSerializationDepth), at.c_str(), hierarchy.c_str()));
        }
        return false;
    }

    static SerializationCommand MakeCommand(ScriptingFieldPtr field, SerializationCommandHandler handler,
                                            uint32_t rowFlags)
    {
        SerializationCommand command;
        command.handler = handler;
        SerializationCommandArguments& a = command.arguments;
        ScriptingClassPtr type = scripting_field_get_class(field);
        a.field = field;
        a.name = scripting_field_get_name(field);
        a.typeName = scripting_class_get_name(type);
        a.klass = type;
        a.typeCode = scripting_class_get_type_code(type);
        a.offset = scripting_field_get_offset(field);
        a.metaFlags = rowFlags;
        a.valueClass = type;
        a.valueTypeCode = a.typeCode;
        a.isValueType = scripting_class_is_valuetype(type);
        return command;
    }

    // Appends the nested class's commands after `commandIndex`; false when a
    // references-only queue got none for it (the command is then dropped).
    bool AddNested(ScriptingClassPtr nestedClass, int depth, size_t commandIndex, SerializationCommandQueue& queue)
    {
        const size_t before = queue.size();
        BuildClass(nestedClass, depth + 1, queue);
        const int nested = static_cast<int>(queue.size() - before);
        if (m_Args.referencesOnly && nested == 0)
        {
            queue.erase(queue.begin() + static_cast<ptrdiff_t>(commandIndex), queue.end());
            return false;
        }
        queue[commandIndex].arguments.nestedCommandCount = nested;
        return true;
    }

    void AddField(ScriptingFieldPtr field, int depth, SerializationCommandQueue& queue)
    {
        ScriptingClassPtr type = scripting_field_get_class(field);
        bool managedObject = false;

        if (ScriptingClassPtr element = scripting_field_get_fixed_buffer_element(field))
        {
            const SerializationCommandGroup* row = GroupFor(element, field, managedObject);
            if (row == nullptr || row->fixedBuffer == nullptr || !Admits(*row))
                return;
            SerializationCommand command = MakeCommand(field, row->fixedBuffer, row->metaFlags | kFixedBufferMetaFlag);
            command.arguments.valueClass = element;
            command.arguments.valueTypeCode = scripting_class_get_type_code(element);
            queue.push_back(command);
            return;
        }

        if (scripting_class_is_array(type) || scripting_class_is_list(type))
        {
            ScriptingClassPtr element = scripting_class_get_element_class(type);
            // Collections of collections are not serialized.
            if (scripting_class_is_array(element) || scripting_class_is_list(element))
                return;
            const SerializationCommandGroup* row = GroupFor(element, field, managedObject);
            if (row == nullptr || row->collection == nullptr || !Admits(*row) || !WithinDepth(field, depth))
                return;
            SerializationCommand command = MakeCommand(field, m_Traits.collectionHandler, row->metaFlags);
            command.arguments.valueClass = element;
            command.arguments.valueTypeCode = scripting_class_get_type_code(element);
            command.arguments.valueClassName = scripting_class_get_name(element);
            command.arguments.elementHandler = row->collection;
            const size_t index = queue.size();
            queue.push_back(command);
            if (managedObject)
            {
                m_FieldChain.push_back(field);
                AddNested(element, depth, index, queue);
                m_FieldChain.pop_back();
            }
            return;
        }

        const SerializationCommandGroup* row = GroupFor(type, field, managedObject);
        if (row == nullptr || row->singleValue == nullptr)
            return;
        if (managedObject)
        {
            if (!WithinDepth(field, depth))
                return;
            const size_t index = queue.size();
            queue.push_back(MakeCommand(field, row->singleValue, row->metaFlags));
            m_FieldChain.push_back(field);
            AddNested(type, depth, index, queue);
            m_FieldChain.pop_back();
            return;
        }
        if (!Admits(*row))
            return;
        queue.push_back(MakeCommand(field, row->singleValue, row->metaFlags));
    }

    void AddCallback(ScriptingClassPtr klass, const char* name, bool before, SerializationCommandQueue& queue)
    {
        if (m_Args.referencesOnly || m_Traits.callbackHandler == nullptr)
            return;
        ScriptingMethodPtr method = scripting_class_get_method_from_name(klass, name, 0);
        if (method == nullptr)
            return;
        SerializationCommand command;
        command.handler = m_Traits.callbackHandler;
        command.arguments.name = name;
        command.arguments.klass = klass;
        command.arguments.valueClass = klass;
        command.arguments.callbackMethod = method;
        command.arguments.isBeforeCallback = before;
        command.arguments.isAfterCallback = !before;
        queue.push_back(command);
    }

    const BuildSerializationCommandQueueArgs& m_Args;
    const TransferFunctionScriptingTraits& m_Traits;
    const CommonScriptingClasses& m_Common;
    const CoreScriptingClasses& m_Core;
    bool m_DepthWarningGiven;
    ScriptingClassPtr m_SerializeField;
    std::vector<ScriptingFieldPtr> m_FieldChain;
};
} // namespace

void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args, SerializationCommandQueue& queue,
                                       SerializationConversionTable*, bool, ScriptingFieldPtr)
{
    queue.clear();
    if (args.klass == nullptr || args.traits == nullptr)
        return;
    SerializationQueueBuilder builder(args);
    builder.BuildClass(args.klass, 0, queue);
}

// --- Per-class caches --------------------------------------------------------

void DeleteCachedSerializationData(CachedSerializationData* data)
{
    if (data != nullptr)
        KAVEX_DELETE(data, kMemMono);
}

void RegisterSerializationCacheBuilder(SerializationCacheBuilder builder)
{
    std::vector<SerializationCacheBuilder>& builders = CacheBuilders();
    if (std::find(builders.begin(), builders.end(), builder) == builders.end())
        builders.push_back(builder);
}

void UnregisterSerializationCacheBuilder(SerializationCacheBuilder builder)
{
    std::vector<SerializationCacheBuilder>& builders = CacheBuilders();
    builders.erase(std::remove(builders.begin(), builders.end(), builder), builders.end());
}

void BuildSerializationCacheFor(ScriptingClassPtr klass, CachedSerializationData& cache, bool& depthWarningGiven)
{
    for (SerializationCacheBuilder builder : CacheBuilders())
        builder(klass, cache, depthWarningGiven);
}

void WriteQueueForTransferSignatureIntoCache(const TransferRequestSignature& signature, ScriptingClassPtr klass,
                                             CachedSerializationData& cache, bool& depthWarningGiven)
{
    BuildSerializationCommandQueueArgs args;
    args.klass = klass;
    args.scriptClass = klass;
    args.coreClasses = &GetCoreScriptingClasses();
    args.transferType = signature.transferType;
    args.traits = GetScriptingTraitsForTransferType(signature.transferType);
    args.referencesOnly = signature.referencesOnly;
    bool warned = depthWarningGiven;
    args.depthWarningGiven = &warned;
    cache.queues.emplace_back(signature, SerializationCommandQueue());
    BuildSerializationCommandQueueFor(args, cache.queues.back().second, nullptr, false, nullptr);
    depthWarningGiven = depthWarningGiven || warned;
}

const SerializationCommandQueue* FindCommandsInCache(const MonoScriptCache* cache,
                                                     const TransferRequestSignature& signature, bool flag)
{
    if (cache == nullptr)
        return nullptr;
    if (cache->serializationData == nullptr)
    {
        // Built once per class; the depth warning is given once by that
        // build.
        cache->serializationData = KAVEX_NEW(CachedSerializationData, kMemMono);
        bool warned = flag;
        BuildSerializationCacheFor(cache->klass, *cache->serializationData, warned);
    }
    for (const auto& entry : cache->serializationData->queues)
        if (entry.first == signature)
            return &entry.second;
    return nullptr;
}

// --- Field adaptors ----------------------------------------------------------

LinearCollectionField::LinearCollectionField(const GeneralMonoObject& target, const StaticTransferFieldInfo& field)
    : m_FieldAddress(target.instance != nullptr ? target.FieldAddress(field.offset) : nullptr), m_List(nullptr),
      m_ElementClass(scripting_class_get_element_class(field.klass))
{
    if (scripting_class_is_list(field.klass) && m_FieldAddress != nullptr)
    {
        ScriptingObjectPtr& list = *static_cast<ScriptingObjectPtr*>(m_FieldAddress);
        if (list == nullptr)
            list = CreateScriptingObjectLogConstructorException(field.klass);
        m_List = list;
    }
}

ArrayInfo LinearCollectionField::GetArray() const
{
    ArrayInfo info;
    if (m_FieldAddress == nullptr)
        return info;
    if (m_List != nullptr)
    {
        info.array = scripting_list_get_items(m_List);
        info.count = info.array != nullptr ? scripting_list_get_size(m_List) : -1;
        return info;
    }
    info.array = *static_cast<ScriptingArrayPtr*>(m_FieldAddress);
    info.count = info.array != nullptr ? scripting_array_length(info.array) : -1;
    return info;
}

void LinearCollectionField::SetArray(const ArrayInfo& info)
{
    if (m_FieldAddress == nullptr)
        return;
    if (m_List != nullptr)
    {
        scripting_list_set_items(m_List, info.array, info.count);
        *static_cast<ScriptingObjectPtr*>(m_FieldAddress) = m_List;
        return;
    }
    *static_cast<ScriptingArrayPtr*>(m_FieldAddress) = info.array;
}

GeneralMonoObject GetOrCreateObjectStoredInField(const StaticTransferFieldInfo& field, const GeneralMonoObject& target,
                                                 bool store)
{
    GeneralMonoObject result;
    result.isObject = true;
    result.klass = field.klass;
    result.structOffset = -1;
    if (target.instance == nullptr)
        return result;
    ScriptingObjectPtr& held = *static_cast<ScriptingObjectPtr*>(target.FieldAddress(field.offset));
    ScriptingObjectPtr object = held;
    if (object == nullptr)
    {
        object = CreateScriptingObjectLogConstructorException(field.klass);
        if (store)
            held = object;
    }
    result.instance = object;
    return result;
}
