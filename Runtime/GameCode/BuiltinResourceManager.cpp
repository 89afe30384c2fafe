#include "Runtime/GameCode/BuiltinResourceManager.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

const char* const kResourcePath = "Library/kavex default resources";

namespace
{
// The persistent type IDs of the classes the table names. Rows carry the
// ID, so that a class this build does not register keeps its place in the
// order.
enum BuiltinResourceTypeID
{
    kBuiltinMaterialID = 21,
    kBuiltinTexture2DID = 28,
    kBuiltinMeshID = 43,
    kBuiltinShaderID = 48,
    kBuiltinMonoBehaviourID = 114,
    kBuiltinMonoScriptID = 115,
    kBuiltinFontID = 128,
    kBuiltinSpriteID = 213
};

struct BuiltinResourceRow
{
    int64_t fileID;
    const char* name;
    int persistentTypeID;
    bool flag;
};

// Registered in this order, then sorted.
const BuiltinResourceRow kBuiltinResourceRows[] = {
    {17, "Internal-ErrorShader.shader", kBuiltinShaderID, false},
    {68, "Internal-Clear.shader", kBuiltinShaderID, false},
    {69, "Internal-Colored.shader", kBuiltinShaderID, false},
    {10001, "Soft.psd", kBuiltinTexture2DID, false},
    {10100, "Arial.ttf", kBuiltinMaterialID, false},
    {10101, "Font.shader", kBuiltinShaderID, true},
    {10102, "Arial.ttf", kBuiltinFontID, true},
    {10103, "Arial.ttf", kBuiltinTexture2DID, false},
    {10202, "Cube.fbx", kBuiltinMeshID, true},
    {10206, "New-Cylinder.fbx", kBuiltinMeshID, true},
    {10207, "New-Sphere.fbx", kBuiltinMeshID, true},
    {10208, "New-Capsule.fbx", kBuiltinMeshID, true},
    {10209, "New-Plane.fbx", kBuiltinMeshID, true},
    {10210, "Quad.fbx", kBuiltinMeshID, true},
    {10211, "icosphere.fbx", kBuiltinMeshID, false},
    {10212, "icosahedron.fbx", kBuiltinMeshID, false},
    {10213, "pyramid.fbx", kBuiltinMeshID, false},
    {10200, "Sphere.fbx", kBuiltinMeshID, false},
    {10203, "Cylinder.fbx", kBuiltinMeshID, false},
    {10204, "Plane.fbx", kBuiltinMeshID, false},
    {10205, "Capsule.fbx", kBuiltinMeshID, false},
    {10401, "EscToExit_back.png", kBuiltinTexture2DID, false},
    {10402, "EscToExit_text.png", kBuiltinTexture2DID, false},
    {10411, "WarningSign.psd", kBuiltinTexture2DID, false},
    {10403, "KavexSplash-cube.png", kBuiltinTexture2DID, false},
    {10404, "KavexSplash-cube.png", kBuiltinSpriteID, false},
    {10755, "PerformanceTools/FrameDebuggerRenderTargetDisplay.shader", kBuiltinShaderID, true},
    {10756, "PerformanceTools/FrameDebuggerRenderTargetDisplay.mat", kBuiltinMaterialID, true},
    {11000, "GameSkin/GameSkin.guiskin", kBuiltinMonoBehaviourID, false},
    {11001, "GameSkin/box.png", kBuiltinTexture2DID, false},
    {11002, "GameSkin/button active.png", kBuiltinTexture2DID, false},
    {11003, "GameSkin/button hover.png", kBuiltinTexture2DID, false},
    {11004, "GameSkin/button on hover.png", kBuiltinTexture2DID, false},
    {11005, "GameSkin/button on.png", kBuiltinTexture2DID, false},
    {11006, "GameSkin/button.png", kBuiltinTexture2DID, false},
    {11007, "GameSkin/horizontal scrollbar thumb.png", kBuiltinTexture2DID, false},
    {11008, "GameSkin/horizontal scrollbar.png", kBuiltinTexture2DID, false},
    {11009, "GameSkin/horizontalslider.png", kBuiltinTexture2DID, false},
    {11010, "GameSkin/slider thumb active.png", kBuiltinTexture2DID, false},
    {11011, "GameSkin/slider thumb.png", kBuiltinTexture2DID, false},
    {11012, "GameSkin/slidert humb hover.png", kBuiltinTexture2DID, false},
    {11013, "GameSkin/toggle active.png", kBuiltinTexture2DID, false},
    {11014, "GameSkin/toggle hover.png", kBuiltinTexture2DID, false},
    {11015, "GameSkin/toggle on hover.png", kBuiltinTexture2DID, false},
    {11016, "GameSkin/toggle on.png", kBuiltinTexture2DID, false},
    {11017, "GameSkin/toggle on active.png", kBuiltinTexture2DID, false},
    {11018, "GameSkin/toggle.png", kBuiltinTexture2DID, false},
    {11019, "GameSkin/vertical scrollbar thumb.png", kBuiltinTexture2DID, false},
    {11020, "GameSkin/vertical scrollbar.png", kBuiltinTexture2DID, false},
    {11021, "GameSkin/verticalslider.png", kBuiltinTexture2DID, false},
    {11022, "GameSkin/window on.png", kBuiltinTexture2DID, false},
    {11023, "GameSkin/window.png", kBuiltinTexture2DID, false},
    {11024, "GameSkin/textfield.png", kBuiltinTexture2DID, false},
    {11025, "GameSkin/textfield on.png", kBuiltinTexture2DID, false},
    {11026, "GameSkin/textfield hover.png", kBuiltinTexture2DID, false},
    {11997, "StyleSheet", kBuiltinMonoScriptID, false},
    {11998, "DeveloperConsole", kBuiltinMonoScriptID, false},
    {12001, "GUISkin", kBuiltinMonoScriptID, false},
    {15000, "VR/KavexSplash-HolographicTrackingLoss.png", kBuiltinTexture2DID, false},
};
static_assert(sizeof(kBuiltinResourceRows) / sizeof(kBuiltinResourceRows[0]) == 59, "the table has 59 rows");

// The one name that is looked up (and fails loudly) before the table is
// filled: the splash screen asks for it that early.
const char* const kLookupBeforeInitializeName = "Soft.psd";

BuiltinResourceManager* gBuiltinResourceManager = nullptr;
bool s_AreResourcesInitialized = false;

int PersistentTypeIDOf(const Kavex::Type* type)
{
    return type != nullptr ? type->GetPersistentTypeID() : BuiltinResourceManager::kNoType;
}

// The table order: name bytes, then untyped first, then persistent type ID
// (kNoType is below every real ID, which puts untyped rows first).
bool RowLess(const char* nameA, int typeA, const char* nameB, int typeB)
{
    const int byName = std::strcmp(nameA, nameB);
    if (byName != 0)
        return byName < 0;
    return typeA < typeB;
}

void LogResourceNotLoaded(const core::string& name)
{
    ErrorString("The resource " + name + " could not be loaded from the resource file!");
}

ProfilerInformation kProfileInitializeBuiltin("Initialize All BuiltinResources", kProfilerLoading);

RegisterRuntimeInitializeAndCleanup s_BuiltinResourceManagerCallbacks(BuiltinResourceManager::StaticInitialize,
                                                                      BuiltinResourceManager::StaticDestroy, 0);
} // namespace

BuiltinResourceManager::BuiltinResourceManager()
    : m_Rows(kMemResource), m_ResourceFilePath(kMemString), m_LookupEnabled(false)
{
}

void BuiltinResourceManager::InitializeResources()
{
    InitializeResources(kResourcePath);
}

void BuiltinResourceManager::InitializeResources(const core::string& resourcePath)
{
    m_ResourceFilePath = resourcePath;
    m_LookupEnabled = true;
    for (const BuiltinResourceRow& row : kBuiltinResourceRows)
    {
        const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(m_ResourceFilePath, row.fileID);
        m_Rows.push_back(Resource{row.name, Kavex::Type::FindTypeByPersistentTypeID(row.persistentTypeID), row.fileID,
                                  instanceID, row.flag, row.persistentTypeID});
    }
    SortResources();
}

void BuiltinResourceManager::RegisterShader(int64_t fileID, const char* name, bool flag)
{
    RegisterResourceInternal(fileID, name, Kavex::Type::FindTypeByPersistentTypeID(kBuiltinShaderID), flag);
}

void BuiltinResourceManager::RegisterResource(int64_t fileID, const char* name, const Kavex::Type* type, bool flag)
{
    RegisterResourceInternal(fileID, name, type, flag);
}

void BuiltinResourceManager::RegisterBuiltinScript(int64_t fileID, const char* name)
{
    RegisterResourceInternal(fileID, name, Kavex::Type::FindTypeByPersistentTypeID(kBuiltinMonoScriptID), false);
}

int BuiltinResourceManager::RegisterResourceInternal(int64_t fileID, const char* name, const Kavex::Type* type,
                                                     bool flag)
{
    const int instanceID = GetPersistentManager().GetInstanceIDFromPathAndFileID(m_ResourceFilePath, fileID);
    m_Rows.push_back(Resource{name, type, fileID, instanceID, flag, PersistentTypeIDOf(type)});
    return instanceID;
}

void BuiltinResourceManager::SortResources()
{
    std::stable_sort(m_Rows.begin(), m_Rows.end(),
                     [](const Resource& a, const Resource& b)
                     { return RowLess(a.name, a.persistentTypeID, b.name, b.persistentTypeID); });
}

void BuiltinResourceManager::RegisterResource(const Kavex::Type* type, const char* name, Object& object)
{
    if (Resource* row = FindMutable(type, name))
    {
        row->instanceID = object.GetInstanceID();
        return;
    }
    m_Rows.push_back(Resource{name, type, 0, object.GetInstanceID(), false, PersistentTypeIDOf(type)});
    SortResources();
}

void BuiltinResourceManager::UnregisterResource(const Kavex::Type* type, const char* name)
{
    if (Resource* row = FindMutable(type, name))
        m_Rows.erase(row);
}

const BuiltinResourceManager::Resource* BuiltinResourceManager::Find(const Kavex::Type* type, const char* name) const
{
    const int typeID = PersistentTypeIDOf(type);
    const Resource* found = std::lower_bound(m_Rows.begin(), m_Rows.end(), 0,
                                             [&](const Resource& row, int)
                                             { return RowLess(row.name, row.persistentTypeID, name, typeID); });
    if (found == m_Rows.end() || std::strcmp(found->name, name) != 0 || found->persistentTypeID != typeID)
        return nullptr;
    return found;
}

BuiltinResourceManager::Resource* BuiltinResourceManager::FindMutable(const Kavex::Type* type, const char* name)
{
    return const_cast<Resource*>(Find(type, name));
}

Object* BuiltinResourceManager::GetResource(const Kavex::Type* type, const core::string& name)
{
    if (!m_LookupEnabled && name != kLookupBeforeInitializeName)
        return nullptr;
    const Resource* row = Find(type, name.c_str());
    if (row != nullptr && row->instanceID != 0)
    {
        Object* object = Object::IDToPointer(row->instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(row->instanceID);
        if (object != nullptr && type != nullptr && object->IsDerivedFrom(type))
            return object;
    }
    LogResourceNotLoaded(name);
    return nullptr;
}

int BuiltinResourceManager::GetResourceInstanceID(const Kavex::Type* type, const core::string& name) const
{
    const Resource* row = Find(type, name.c_str());
    return row != nullptr ? row->instanceID : 0;
}

dynamic_array<Object*> BuiltinResourceManager::GetAllResources()
{
    dynamic_array<Object*> objects(kMemResource);
    objects.reserve(m_Rows.size());
    // A lookup cannot change the table, so the rows stay where they are.
    for (size_t i = 0; i < m_Rows.size(); ++i)
        objects.push_back(GetResource(m_Rows[i].type, m_Rows[i].name));
    return objects;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const Resource& row : m_Rows)
    {
        if (Object* object = Object::IDToPointer(row.instanceID))
            DestroySingleObject(object);
    }
    m_Rows.clear();
}

void BuiltinResourceManager::StaticInitialize(void*)
{
    gBuiltinResourceManager = KAVEX_NEW_ALIGNED(BuiltinResourceManager, kMemResource, 16)();
    s_AreResourcesInitialized = false;
}

void BuiltinResourceManager::StaticDestroy(void*)
{
    s_AreResourcesInitialized = false;
    KAVEX_DELETE(gBuiltinResourceManager, kMemResource);
    gBuiltinResourceManager = nullptr;
}

void BuiltinResourceManager::InitializeAllResources()
{
    PROFILER_AUTO(kProfileInitializeBuiltin);
    gBuiltinResourceManager->InitializeResources();
    s_AreResourcesInitialized = true;
}

bool BuiltinResourceManager::AreResourcesInitialized()
{
    return s_AreResourcesInitialized;
}

BuiltinResourceManager* GetBuiltinResourceManager()
{
    return gBuiltinResourceManager;
}

BuiltinResourceManager* SwapBuiltinResourceManager(BuiltinResourceManager* manager)
{
    BuiltinResourceManager* previous = gBuiltinResourceManager;
    gBuiltinResourceManager = manager;
    return previous;
}

ScriptingObjectPtr GetScriptingBuiltinResource(ScriptingSystemTypeObjectPtr systemType, const core::string& path,
                                               ScriptingExceptionPtr* exception)
{
    return GetScriptingBuiltinResourceFromManager(*GetBuiltinResourceManager(), systemType, path, exception);
}

ScriptingObjectPtr GetScriptingBuiltinResourceFromManager(BuiltinResourceManager& manager,
                                                          ScriptingSystemTypeObjectPtr systemType,
                                                          const core::string& path, ScriptingExceptionPtr* exception)
{
    if (path.empty())
    {
        if (exception != nullptr)
            *exception = Scripting::CreateArgumentException("Invalid path");
        return nullptr;
    }
    return GetScriptingBuiltinResourceForClass(manager, scripting_class_from_systemtypeinstance(systemType), path,
                                               exception);
}

ScriptingObjectPtr GetScriptingBuiltinResourceForClass(BuiltinResourceManager& manager, ScriptingClassPtr klass,
                                                       const core::string& path, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (path.empty())
    {
        if (exception != nullptr)
            *exception = Scripting::CreateArgumentException("Invalid path");
        return nullptr;
    }
    Object* object = manager.GetResource(Scripting::GetTypeFromScriptingClass(klass), path);
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapperForInstanceID(object->GetInstanceID());
    if (wrapper == nullptr || !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
        return nullptr;
    return wrapper;
}
