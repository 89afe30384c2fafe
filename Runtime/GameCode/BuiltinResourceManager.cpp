#include "Runtime/GameCode/BuiltinResourceManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
BuiltinResourceManager* gBuiltinResourceManager = nullptr;

void DestroyBuiltinResourceManager(void*)
{
    KAVEX_DELETE(gBuiltinResourceManager, kMemResource);
    gBuiltinResourceManager = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_BuiltinResourceManagerCallbacks(nullptr, DestroyBuiltinResourceManager, 0);
} // namespace

BuiltinResourceManager::BuiltinResourceManager() : m_Entries(kMemResource) {}

int BuiltinResourceManager::FindEntry(const Kavex::Type* type, const char* name) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].type == type && m_Entries[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void BuiltinResourceManager::RegisterResource(const Kavex::Type* type, const char* name, Object& object)
{
    const int index = FindEntry(type, name);
    if (index >= 0)
    {
        m_Entries[index].instanceID = object.GetInstanceID();
        return;
    }
    m_Entries.push_back(Entry{type, core::string(name), object.GetInstanceID()});
}

void BuiltinResourceManager::UnregisterResource(const Kavex::Type* type, const char* name)
{
    const int index = FindEntry(type, name);
    if (index < 0)
        return;
    m_Entries.erase(m_Entries.begin() + index);
}

Object* BuiltinResourceManager::GetResource(const Kavex::Type* type, const char* name) const
{
    const int index = FindEntry(type, name);
    if (index < 0)
        return nullptr;
    Object* object = Object::IDToPointer(m_Entries[index].instanceID);
    return object != nullptr && object->GetType() == type ? object : nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    if (gBuiltinResourceManager == nullptr)
        gBuiltinResourceManager = KAVEX_NEW(BuiltinResourceManager, kMemResource)();
    return *gBuiltinResourceManager;
}
