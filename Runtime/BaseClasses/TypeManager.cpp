#include "Runtime/BaseClasses/TypeManager.h"

#include <ostream>

#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/Word.h"

RTTI::RuntimeTypeArray RTTI::ms_runtimeTypes;
TypeManager* TypeManager::ms_Instance = nullptr;

namespace
{
const RTTI kUnregisteredRTTI = KAVEX_UNREGISTERED_RTTI;
}

TypeManager::TypeManager(RTTI::RuntimeTypeArray& runtimeTypes) : m_RuntimeTypes(runtimeTypes)
{
    m_TypesByName.set_empty_key(nullptr);
    m_TypesByPersistentTypeID.set_empty_key(kEmptyPersistentTypeID);
    m_ReservedPersistentTypeIDs.set_empty_key(kEmptyPersistentTypeID);
    m_StubsByPersistentTypeID.set_empty_key(kEmptyPersistentTypeID);
    m_RuntimeTypes.count = 0;
}

TypeManager::~TypeManager()
{
    m_RuntimeTypes.count = 0;
    m_TypeCallbacks.clear();
}

void TypeManager::InitializeGlobalInstance()
{
    Assert(ms_Instance == nullptr);
    ms_Instance = new (kMemBaseObject, 16, "Managers", "RTTI", __FILE__, __LINE__) TypeManager(RTTI::ms_runtimeTypes);
    pop_allocation_root();
}

void TypeManager::CleanupGlobalInstance()
{
    KAVEX_DELETE(ms_Instance, kMemBaseObject);
    ms_Instance = nullptr;
}

void TypeManager::FatalErrorOnClassIDConflict(int persistentTypeID, const char* className)
{
    IDMap<RTTI*>::const_iterator registered = m_TypesByPersistentTypeID.find(persistentTypeID);
    if (registered != m_TypesByPersistentTypeID.end())
    {
        core::string message =
            Format("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                   persistentTypeID, className, registered->second->className);
        DebugStringToFile(message, 0, __FILE__, __LINE__,
                          static_cast<LogMessageFlags>(kLogFlagError | kLogFlagFatal | kLogFlagCrash));
    }
    IDMap<const char*>::const_iterator reserved = m_ReservedPersistentTypeIDs.find(persistentTypeID);
    if (reserved != m_ReservedPersistentTypeIDs.end())
    {
        core::string message =
            Format("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
                   persistentTypeID, className, reserved->second);
        DebugStringToFile(message, 0, __FILE__, __LINE__,
                          static_cast<LogMessageFlags>(kLogFlagError | kLogFlagFatal | kLogFlagCrash));
    }
}

void TypeManager::RegisterType(const TypeRegistrationDesc& desc)
{
    // -1 and the null name are the tables' empty keys.
    if (desc.type == nullptr || desc.init.className == nullptr ||
        desc.init.persistentTypeID == kEmptyPersistentTypeID)
    {
        ErrorString(Format("A type needs a record, a class name and a persistent type ID other than -1 (%s, %d)",
                           desc.init.className != nullptr ? desc.init.className : "<null>",
                           desc.init.persistentTypeID));
        return;
    }
    FatalErrorOnClassIDConflict(desc.init.persistentTypeID, desc.init.className);

    RTTI& type = *desc.type;
    type = desc.init;
    type.derivedFromInfo.typeIndex = RTTI::DefaultTypeIndex;
    type.derivedFromInfo.descendantCount = 0;
    m_TypesByPersistentTypeID[type.persistentTypeID] = &type;

    if (desc.initCallback != nullptr || desc.postInitCallback != nullptr || desc.cleanupCallback != nullptr)
    {
        TypeCallbackStruct& hooks = m_TypeCallbacks[type.persistentTypeID];
        hooks.init = desc.initCallback;
        hooks.postInit = desc.postInitCallback;
        hooks.cleanup = desc.cleanupCallback;
    }
    if (!type.isStripped)
        m_TypesByName[type.className] = &type;
}

void TypeManager::RegisterStrippedTypeInfo(int persistentTypeID, RTTI* type, const char* className,
                                           const char* classNamespace)
{
    TypeRegistrationDesc desc = {kUnregisteredRTTI, type, nullptr, nullptr, nullptr};
    desc.init.className = className;
    desc.init.classNamespace = classNamespace != nullptr ? classNamespace : "";
    desc.init.persistentTypeID = persistentTypeID;
    desc.init.isStripped = true;
    RegisterType(desc);
}

void TypeManager::RegisterNonObjectType(int persistentTypeID, RTTI* type, const char* className,
                                        const char* classNamespace)
{
    TypeRegistrationDesc desc = {kUnregisteredRTTI, type, nullptr, nullptr, nullptr};
    desc.init.className = className;
    desc.init.classNamespace = classNamespace != nullptr ? classNamespace : "";
    desc.init.persistentTypeID = persistentTypeID;
    RegisterType(desc);
}

void TypeManager::RegisterReservedPersistentTypeID(int persistentTypeID, const char* name)
{
    if (persistentTypeID == kEmptyPersistentTypeID)
        return;
    FatalErrorOnClassIDConflict(persistentTypeID, name);
    m_ReservedPersistentTypeIDs[persistentTypeID] = name;
}

// Scratch state of one index build. While it runs, a record's typeIndex
// holds its node number.
class TypeManager::Builder
{
public:
    struct Node
    {
        RTTI* type;
        int32_t firstChild;
        int32_t nextSibling;
    };

    Builder() : m_Nodes(kMemTempAlloc) {}

    int32_t Add(RTTI& type)
    {
        int32_t parent = -1;
        if (type.base != nullptr)
        {
            RTTI& base = const_cast<RTTI&>(*type.base);
            parent = base.derivedFromInfo.typeIndex != RTTI::DefaultTypeIndex
                         ? static_cast<int32_t>(base.derivedFromInfo.typeIndex)
                         : Add(base);
        }
        const int32_t index = static_cast<int32_t>(m_Nodes.size());
        m_Nodes.push_back(Node{&type, -1, -1});
        type.derivedFromInfo.typeIndex = static_cast<uint32_t>(index);
        if (parent >= 0)
        {
            // Siblings in ascending name order; an equal name goes first.
            int32_t* link = &m_Nodes[parent].firstChild;
            while (*link != -1 && strcmp(m_Nodes[*link].type->className, type.className) < 0)
                link = &m_Nodes[*link].nextSibling;
            m_Nodes[index].nextSibling = *link;
            *link = index;
        }
        return index;
    }

    size_t GetNodeCount() const { return m_Nodes.size(); }
    Node& GetNode(size_t index) { return m_Nodes[index]; }

    // Pre-order numbering of the tree under node; returns its size.
    // Iterative, so a deep hierarchy cannot exhaust the stack.
    uint32_t Number(int32_t root, uint32_t first)
    {
        struct Frame
        {
            int32_t node;
            uint32_t start;
            int32_t nextChild;
        };
        dynamic_array<Frame> stack(kMemTempAlloc);
        stack.push_back(Frame{root, first, m_Nodes[root].firstChild});
        uint32_t next = first + 1;
        while (!stack.empty())
        {
            Frame& frame = stack.back();
            if (frame.nextChild != -1)
            {
                const int32_t child = frame.nextChild;
                frame.nextChild = m_Nodes[child].nextSibling;
                stack.push_back(Frame{child, next, m_Nodes[child].firstChild});
                ++next;
                continue;
            }
            RTTI& type = *m_Nodes[frame.node].type;
            type.derivedFromInfo.typeIndex = frame.start;
            type.derivedFromInfo.descendantCount = next - frame.start;
            stack.resize_uninitialized(stack.size() - 1);
        }
        return next - first;
    }

private:
    dynamic_array<Node> m_Nodes;
};

void TypeManager::InitializeAllTypes()
{
    Builder builder;
    RTTI& objectType = TypeInfoContainer<Object>::rtti;
    const bool objectRegistered = PersistentTypeIDToRTTI(objectType.persistentTypeID) == &objectType;
    if (objectRegistered && objectType.derivedFromInfo.typeIndex == RTTI::DefaultTypeIndex)
        builder.Add(objectType);
    for (IDMap<RTTI*>::iterator it = m_TypesByPersistentTypeID.begin(); it != m_TypesByPersistentTypeID.end(); ++it)
        if (!it->second->isStripped && it->second->derivedFromInfo.typeIndex == RTTI::DefaultTypeIndex)
            builder.Add(*it->second);

    for (IDMap<RTTI*>::iterator it = m_TypesByPersistentTypeID.begin(); it != m_TypesByPersistentTypeID.end(); ++it)
        it->second->derivedFromInfo.typeIndex = RTTI::DefaultTypeIndex;
    // Bases that were reached only through a subclass are not in the ID
    // table (a base never registered); they are cleared the same way.
    for (size_t i = 0; i < builder.GetNodeCount(); ++i)
        builder.GetNode(i).type->derivedFromInfo.typeIndex = RTTI::DefaultTypeIndex;

    uint32_t total = 0;
    for (size_t i = 0; i < builder.GetNodeCount(); ++i)
    {
        RTTI& type = *builder.GetNode(i).type;
        if (!type.isStripped && type.derivedFromInfo.typeIndex == RTTI::DefaultTypeIndex)
            total += builder.Number(static_cast<int32_t>(i), total);
    }
    // A stripped base leaves its subclasses as roots of their own; the
    // stripped record itself stays unnumbered.
    for (size_t i = 0; i < builder.GetNodeCount(); ++i)
    {
        RTTI& type = *builder.GetNode(i).type;
        if (type.isStripped)
        {
            type.derivedFromInfo.typeIndex = RTTI::DefaultTypeIndex;
            type.derivedFromInfo.descendantCount = 0;
        }
    }
    if (total > RTTI::kMaxRuntimeTypeCount)
    {
        FatalErrorString(Format("%u types are registered; the runtime type array holds %u", total,
                                RTTI::kMaxRuntimeTypeCount));
        total = RTTI::kMaxRuntimeTypeCount;
    }
    m_RuntimeTypes.count = total;
    for (size_t i = 0; i < builder.GetNodeCount(); ++i)
    {
        RTTI& type = *builder.GetNode(i).type;
        if (!type.isStripped && type.derivedFromInfo.typeIndex < total)
            m_RuntimeTypes.Types[type.derivedFromInfo.typeIndex] = &type;
    }
}

void TypeManager::CallInitializeTypes()
{
    for (auto& entry : m_TypeCallbacks)
        if (entry.second.init != nullptr)
            entry.second.init();
}

void TypeManager::CallPostInitializeTypes()
{
    for (auto& entry : m_TypeCallbacks)
        if (entry.second.postInit != nullptr)
            entry.second.postInit();
}

void TypeManager::CleanupAllTypes()
{
    for (auto it = m_TypeCallbacks.rbegin(); it != m_TypeCallbacks.rend(); ++it)
        if (it->second.cleanup != nullptr)
            it->second.cleanup();
}

const RTTI* TypeManager::PersistentTypeIDToRTTI(int persistentTypeID) const
{
    if (persistentTypeID == kEmptyPersistentTypeID)
        return nullptr;
    IDMap<RTTI*>::const_iterator it = m_TypesByPersistentTypeID.find(persistentTypeID);
    return it != m_TypesByPersistentTypeID.end() ? it->second : nullptr;
}

const RTTI* TypeManager::ClassNameToRTTI(const char* name, bool caseInsensitive) const
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        NameMap::const_iterator it = m_TypesByName.find(name);
        return it != m_TypesByName.end() ? it->second : nullptr;
    }
    for (NameMap::const_iterator it = m_TypesByName.begin(); it != m_TypesByName.end(); ++it)
        if (StrICmp(it->first, name) == 0)
            return it->second;
    return nullptr;
}

void TypeManager::FindAllRTTIDerivedTypes(const RTTI* base, dynamic_array<const RTTI*>& result,
                                          bool onlyNonAbstract) const
{
    const uint32_t count = base->derivedFromInfo.descendantCount;
    if (result.capacity() < count)
        result.reserve(count);
    const uint32_t first = base->derivedFromInfo.typeIndex;
    for (uint32_t i = first; i < first + count; ++i)
    {
        const RTTI* type = m_RuntimeTypes.Types[i];
        if (!onlyNonAbstract || !type->isAbstract)
            result.push_back(type);
    }
}

void TypeManager::FindAllRTTIDerivedTypes(int basePersistentTypeID, dynamic_array<int>& result,
                                          bool onlyNonAbstract) const
{
    const RTTI* base = PersistentTypeIDToRTTI(basePersistentTypeID);
    if (base == nullptr)
        return;
    const uint32_t count = base->derivedFromInfo.descendantCount;
    if (result.capacity() < count)
        result.reserve(count);
    const uint32_t first = base->derivedFromInfo.typeIndex;
    for (uint32_t i = first; i < first + count; ++i)
    {
        const RTTI* type = m_RuntimeTypes.Types[i];
        if (!onlyNonAbstract || !type->isAbstract)
            result.push_back(type->persistentTypeID);
    }
}

void TypeManager::GetRegisteredTypes(dynamic_array<const RTTI*>& result) const
{
    for (IDMap<RTTI*>::const_iterator it = m_TypesByPersistentTypeID.begin(); it != m_TypesByPersistentTypeID.end();
         ++it)
        result.push_back(it->second);
}

bool TypeManager::GetTypeCallbacks(int persistentTypeID, TypeCallbackStruct& hooks) const
{
    const auto it = m_TypeCallbacks.find(persistentTypeID);
    if (it == m_TypeCallbacks.end())
        return false;
    hooks = it->second;
    return true;
}

const RTTI* TypeManager::GetDeserializationRTTIStubForPersistentTypeID(int persistentTypeID)
{
    // -1 means no type at all.
    if (persistentTypeID == kEmptyPersistentTypeID)
        return nullptr;
    m_StubLock.ReadLock();
    IDMap<RTTI*>::const_iterator found = m_StubsByPersistentTypeID.find(persistentTypeID);
    RTTI* stub = found != m_StubsByPersistentTypeID.end() ? found->second : nullptr;
    m_StubLock.ReadUnlock();
    if (stub != nullptr)
        return stub;

    RTTI* created = KAVEX_NEW(RTTI, kMemBaseObject)(kUnregisteredRTTI);
    created->persistentTypeID = persistentTypeID;
    m_StubLock.WriteLock();
    std::pair<IDMap<RTTI*>::iterator, bool> inserted =
        m_StubsByPersistentTypeID.insert(std::make_pair(persistentTypeID, created));
    stub = inserted.first->second;
    m_StubLock.WriteUnlock();
    if (!inserted.second)
        KAVEX_DELETE(created, kMemBaseObject);
    return stub;
}

// --- Kavex::Type ---

namespace Kavex
{
const Type* Type::FindTypeByName(const char* name, CaseSensitivityOptions options)
{
    return FromRTTI(TypeManager::ms_Instance->ClassNameToRTTI(name, options == kCaseInsensitive));
}

const Type* Type::FindTypeByPersistentTypeID(int persistentTypeID)
{
    return FromRTTI(TypeManager::ms_Instance->PersistentTypeIDToRTTI(persistentTypeID));
}

const Type* Type::GetDeserializationStubForPersistentTypeID(int persistentTypeID)
{
    return FromRTTI(TypeManager::ms_Instance->GetDeserializationRTTIStubForPersistentTypeID(persistentTypeID));
}

void Type::FindAllDerivedClasses(dynamic_array<const Type*>& result, TypeFilterOptions options) const
{
    // A Type* and its RTTI* are one address, so the arrays share a layout.
    TypeManager::ms_Instance->FindAllRTTIDerivedTypes(&m_Internal,
                                                      reinterpret_cast<dynamic_array<const RTTI*>&>(result),
                                                      options == kOnlyNonAbstract);
}

std::ostream& operator<<(std::ostream& stream, const Type* type)
{
    if (type == nullptr)
        return stream << "<null type>";
    if (type->GetNamespace()[0] != '\0')
        stream << type->GetNamespace() << "::";
    return stream << type->GetName();
}
} // namespace Kavex
