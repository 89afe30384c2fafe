#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sparsehash/dense_hash_map>

#include "Runtime/BaseClasses/DenseHashMapAllocator.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Threads/ReadWriteLock.h"

// Bits with which registration code fills the four flag bytes of a record.
enum TypeFlags
{
    kTypeNoFlags = 0,
    kTypeIsAbstract = 1 << 0,
    kTypeIsSealed = 1 << 1,
    kTypeIsEditorOnly = 1 << 2,
    kTypeIsStripped = 1 << 3
};

// What a class hands to TypeManager::RegisterType: an image of the record to
// fill (typeIndex DefaultTypeIndex, descendantCount 0), the record itself and
// three optional class hooks.
struct TypeRegistrationDesc
{
    RTTI init;
    RTTI* type;
    void (*initCallback)();
    void (*postInitCallback)();
    void (*cleanupCallback)();
};

// The registry of types. Written on the main thread during start-up (the
// registrations, then one InitializeAllTypes), read-only afterwards: every
// query takes no lock and may come from any thread. Only the table of
// deserialization stubs changes later; m_StubLock guards it.
class TypeManager
{
public:
    struct TypeCallbackStruct
    {
        void (*init)();
        void (*postInit)();
        void (*cleanup)();
    };

    // The name table's hash: 32-bit FNV-1a over the bytes up to the zero.
    struct ConstCharPtrHashFunctor
    {
        size_t operator()(const char* text) const
        {
            uint32_t hash = 0x811c9dc5u;
            for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
                hash = (hash ^ *p) * 16777619u;
            return hash;
        }
    };
    struct ConstCharPtrEqualTo
    {
        bool operator()(const char* a, const char* b) const
        {
            return a == b || (a != nullptr && b != nullptr && strcmp(a, b) == 0);
        }
    };
    // Robert Jenkins' 32-bit integer hash.
    struct HashFunctorPersistentTypeID
    {
        size_t operator()(int id) const { return core::jenkins_int_hash()(id); }
    };

    // The empty-slot key of the ID tables: -1 can never be registered.
    static constexpr int kEmptyPersistentTypeID = -1;

    explicit TypeManager(RTTI::RuntimeTypeArray& runtimeTypes);
    ~TypeManager();

    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    // The global registry over RTTI::ms_runtimeTypes, created once by the
    // object registry's start-up and destroyed by its clean-up.
    static void InitializeGlobalInstance();
    static void CleanupGlobalInstance();
    static TypeManager* ms_Instance;

    // Registration (main thread, before InitializeAllTypes). A clashing
    // persistent type ID logs the ClassID conflict error; the later type wins.
    void RegisterType(const TypeRegistrationDesc& desc);
    void RegisterStrippedTypeInfo(int persistentTypeID, RTTI* type, const char* className,
                                  const char* classNamespace);
    void RegisterNonObjectType(int persistentTypeID, RTTI* type, const char* className, const char* classNamespace);
    void RegisterReservedPersistentTypeID(int persistentTypeID, const char* name);
    void FatalErrorOnClassIDConflict(int persistentTypeID, const char* className);

    // Numbers every registered type depth first and fills the runtime type
    // array. Object, when registered here, is index 0. Called once.
    void InitializeAllTypes();
    // The class hooks: init and post-init in ascending persistent type ID,
    // cleanup in descending.
    void CallInitializeTypes();
    void CallPostInitializeTypes();
    void CleanupAllTypes();

    // Stripped types included; stubs never.
    const RTTI* PersistentTypeIDToRTTI(int persistentTypeID) const;
    // Stripped types never. The case-insensitive form is a linear pass.
    const RTTI* ClassNameToRTTI(const char* name, bool caseInsensitive = false) const;
    const RTTI* RuntimeTypeIndexToRTTI(uint32_t index) const { return m_RuntimeTypes.Types[index]; }
    uint32_t GetRuntimeTypeCount() const { return m_RuntimeTypes.count; }
    // Append base's subtree in runtime type index order (base first).
    void FindAllRTTIDerivedTypes(const RTTI* base, dynamic_array<const RTTI*>& result, bool onlyNonAbstract) const;
    void FindAllRTTIDerivedTypes(int basePersistentTypeID, dynamic_array<int>& result, bool onlyNonAbstract) const;
    // Created on first request; the same record for the same ID, from any thread.
    const RTTI* GetDeserializationRTTIStubForPersistentTypeID(int persistentTypeID);
    // Appends every registered type, stripped ones included and stubs never,
    // in no particular order.
    void GetRegisteredTypes(dynamic_array<const RTTI*>& result) const;
    // The class hooks registered with the type of the ID; false, leaving
    // hooks as they were, when it registered none.
    bool GetTypeCallbacks(int persistentTypeID, TypeCallbackStruct& hooks) const;

    class Builder;

private:
    template<class Value>
    using IDMap = google::dense_hash_map<int, Value, HashFunctorPersistentTypeID, std::equal_to<int>,
                                         DenseHashMapAllocator<std::pair<const int, Value>, kMemPermanentId>>;
    typedef google::dense_hash_map<const char*, const RTTI*, ConstCharPtrHashFunctor, ConstCharPtrEqualTo,
                                   DenseHashMapAllocator<std::pair<const char* const, const RTTI*>, kMemPermanentId>>
        NameMap;

    RTTI::RuntimeTypeArray& m_RuntimeTypes;
    std::map<int, TypeCallbackStruct, std::less<int>, DenseHashMapAllocator<std::pair<const int, TypeCallbackStruct>, kMemPermanentId>>
        m_TypeCallbacks;
    NameMap m_TypesByName;
    IDMap<RTTI*> m_TypesByPersistentTypeID;
    IDMap<const char*> m_ReservedPersistentTypeIDs;
    ReadWriteLock m_StubLock;
    IDMap<RTTI*> m_StubsByPersistentTypeID;
};
