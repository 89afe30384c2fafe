#include "Tools/DemoDataWriter/DemoDataWriter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BuiltinResourcesWriter/BuiltinResourcesWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace DemoData
{
const char* const kEngineVersion = "2017.4.0f1";

namespace
{
const int kFormatVersion = 17;
// What a built player's data says it targets; the reader does not refuse
// other values, and nothing here depends on it.
const int32_t kTargetPlatform = 24;
const char* const kFirstScenePath = "Assets/Scenes/Demo.kavex";
const char* const kCompanyName = "Kavex";
// The demo's script: class Demo, global namespace, of the game's assembly
// (Tools/ManagedAssemblies/Demo), stored in globalgamemanagers.assets at
// this file ID so that it is loaded, with the managers, before any scene.
const char* const kDemoScriptClass = "Demo";
const char* const kDemoScriptAssembly = "Assembly-CSharp.dll";
const int64_t kDemoScriptFileID = 2;
const char* const kProductName = "Kavex Demo";
const char* const kBootConfig = "gfx-enable-gfx-jobs=0\n"
                                "gfx-enable-native-gfx-jobs=0\n"
                                "wait-for-native-debugger=0\n"
                                "scripting-runtime-version=latest\n";

// One serialized file of the folder: the objects it stores, each under the
// local file ID it is registered with in the persistent manager, so that
// references between them are written as references inside the file.
class StoredFile
{
public:
    StoredFile(const std::string& folder, const std::string& name) : m_Path(folder + "/" + name)
    {
        // References are converted relative to an open file: an empty one
        // stands in for the file until it is written.
        SerializedFileWriter empty(kFormatVersion, false);
        m_Opened = empty.WriteToFile(m_Path);
        PersistentManager& manager = GetPersistentManager();
        manager.Lock();
        const core::string path(m_Path.c_str());
        m_Opened = m_Opened && manager.GetStreamNameSpaceInternal(path) != nullptr;
        m_FileIndex = manager.InsertPathNameInternal(path, true);
        manager.Unlock();
    }

    // Stores the object at the next free file ID, or at `localID`.
    int64_t Add(Object& object, int64_t localID = 0)
    {
        if (localID == 0)
            localID = m_NextLocalID;
        if (localID >= m_NextLocalID)
            m_NextLocalID = localID + 1;
        PersistentManager& manager = GetPersistentManager();
        manager.Lock();
        manager.GetRemapper().SetupRemapping(object.GetInstanceID(), SerializedObjectIdentifier(m_FileIndex, localID));
        manager.Unlock();
        m_Objects.push_back(Entry{localID, &object});
        return localID;
    }

    bool Write() const
    {
        if (!m_Opened)
        {
            std::fprintf(stderr, "cannot write %s\n", m_Path.c_str());
            return false;
        }
        SerializedFileWriter file(kFormatVersion, false);
        file.engineVersion = kEngineVersion;
        file.targetPlatform = kTargetPlatform;
        file.userInformation = "kavex-write-demo-data";
        // Built data carries no type trees: the player reads it with the
        // classes it was written with.
        file.typeTreesPresent = false;
        std::map<const Kavex::Type*, int> records;
        PersistentManager& manager = GetPersistentManager();
        manager.Lock();
        const int previous = manager.GetActiveNameSpace(kWritingNameSpace);
        manager.SetActiveNameSpace(m_FileIndex, kWritingNameSpace);
        // A script behaviour's record names its script; one record per
        // class and script.
        std::map<std::pair<const Kavex::Type*, int>, int> scriptRecords;
        for (const Entry& entry : m_Objects)
        {
            const Kavex::Type* type = entry.object->GetType();
            int record = 0;
            if (MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour*>(entry.object))
            {
                const std::pair<const Kavex::Type*, int> key(type, behaviour->GetScriptInstanceID());
                auto found = scriptRecords.find(key);
                if (found == scriptRecords.end())
                {
                    LocalSerializedObjectIdentifier script;
                    manager.InstanceIDToLocalSerializedObjectIdentifierInternal(key.second, script);
                    const int index = file.AddTypeOf(*entry.object);
                    file.types[index].scriptTypeIndex = static_cast<int16_t>(file.scriptTypes.size());
                    file.AddScriptType(script.localSerializedFileIndex, script.localIdentifierInFile);
                    found = scriptRecords.emplace(key, index).first;
                }
                record = found->second;
            }
            else
            {
                auto found = records.find(type);
                if (found == records.end())
                    found = records.emplace(type, file.AddTypeOf(*entry.object)).first;
                record = found->second;
            }
            file.AddStreamedObject(entry.localID, record, *entry.object);
        }
        // The files referenced, in the order the references numbered them,
        // by their names inside the data folder.
        if (SerializedFile* stream = manager.GetStreamNameSpaceInternal(m_FileIndex).stream)
        {
            for (const FileIdentifier& reference : stream->GetExternalRefs())
            {
                const std::string path = reference.pathName.c_str();
                const size_t slash = path.find_last_of('/');
                file.AddExternal(slash == std::string::npos ? path : path.substr(slash + 1));
            }
        }
        manager.SetActiveNameSpace(previous, kWritingNameSpace);
        manager.Unlock();
        file.SortObjects();
        if (!file.WriteToFile(m_Path))
        {
            std::fprintf(stderr, "cannot write %s\n", m_Path.c_str());
            return false;
        }
        return true;
    }

private:
    struct Entry
    {
        int64_t localID;
        Object* object;
    };
    std::string m_Path;
    bool m_Opened = false;
    int m_FileIndex = -1;
    int64_t m_NextLocalID = 1;
    std::vector<Entry> m_Objects;
};

// An object of the class named, with its defaults; null when this build has
// no such class (or only an abstract one), so that a manager joins the data
// as soon as its class exists.
Object* ProduceByName(const char* className)
{
    const Kavex::Type* type = Kavex::Type::FindTypeByName(className);
    if (type == nullptr || type->IsAbstract())
        return nullptr;
    Object* object = Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault);
    if (object != nullptr)
        object->Reset();
    return object;
}

// The game's script assembly at index 40, the first the player loads from
// the data: the stored list starts with the entry that the reader replaces
// by the engine table, then the slot before the game's assemblies (never
// loaded). The kinds are stored by the indexes the reader gives the names.
void SetStoredAssemblies(MonoManager& manager)
{
    std::vector<core::string> names;
    names.push_back(kEngineAssemblyName);
    names.push_back(core::string());
    names.push_back(manager.GetAssemblyNameForCSharp());
    dynamic_array<int> types(kMemTempAlloc);
    types.resize_initialized(kFirstGameAssemblyIndex, kEngineAssembly);
    types[kEngineAssemblyCount] = kOtherAssembly;
    types.push_back(kScriptAssembly);
    manager.SetAssemblyNamesAndTypes(names, types);
}

bool WriteGlobalManagers(const std::string& folder)
{
    // A manager's file ID is its slot + 1.
    StoredFile managers(folder, "globalgamemanagers");
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        Object* manager = ProduceByName(ManagerContext::kSlotClassNames[slot]);
        if (manager == nullptr)
            continue;
        if (BuildSettings* settings = dynamic_pptr_cast<BuildSettings*>(manager))
        {
            settings->m_Version = kEngineVersion;
            settings->scenes.clear();
            settings->scenes.push_back(kFirstScenePath);
        }
        if (PlayerSettings* settings = dynamic_pptr_cast<PlayerSettings*>(manager))
        {
            // The names the player's preferences and log folders are made of.
            settings->companyName = kCompanyName;
            settings->productName = kProductName;
        }
        if (MonoManager* scripting = dynamic_pptr_cast<MonoManager*>(manager))
        {
            SetStoredAssemblies(*scripting);
            // Script assets enter the scripting manager's registry when made.
            SetManagerPtrInContext(ManagerContext::kMonoManager, scripting);
        }
        managers.Add(*manager, slot + 1);
    }
    return managers.Write();
}

// "<name>" with preload data at file ID 1 listing nothing: the demo's
// objects need no asset loaded ahead of them.
bool WriteAssetsWithPreloadData(const std::string& folder, const char* name, Object* asset = nullptr,
                                int64_t assetFileID = 0)
{
    StoredFile assets(folder, name);
    PreloadData* preload = Object::Produce<PreloadData>(0, kMemBaseObject, kObjectCreationDefault);
    preload->Reset();
    assets.Add(*preload, 1);
    if (asset != nullptr)
    {
        preload->m_Assets.push_back(PPtr<Object>(asset));
        assets.Add(*asset, assetFileID);
    }
    return assets.Write();
}

// The script asset of the demo's script component.
MonoScript& DemoScript()
{
    static MonoScript* script = nullptr;
    if (script == nullptr)
    {
        script = Object::Produce<MonoScript>(0, kMemBaseObject, kObjectCreationDefault);
        script->Reset();
        script->SetName(kDemoScriptClass);
        script->InitializeAndRegisterScript(core::string(), kDemoScriptClass, core::string(), kDemoScriptAssembly,
                                            false);
    }
    return *script;
}

bool WriteBootConfig(const std::string& folder)
{
    const std::string path = folder + "/boot.config";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fputs(kBootConfig, file) >= 0;
    return std::fclose(file) == 0 && written;
}

bool WriteCommonFiles(const std::string& folder)
{
    return WriteGlobalManagers(folder) &&
           WriteAssetsWithPreloadData(folder, "globalgamemanagers.assets", &DemoScript(), kDemoScriptFileID) &&
           WriteAssetsWithPreloadData(folder, "sharedassets0.assets") && WriteBootConfig(folder);
}

// The scene's level managers, those whose class this build has.
void AddLevelManagers(StoredFile& scene)
{
    for (int slot = ManagerContext::kGlobalManagerCount; slot < ManagerContext::kManagerCount; ++slot)
        if (Object* manager = ProduceByName(ManagerContext::kSlotClassNames[slot]))
            scene.Add(*manager);
}

// A game object with a transform and the named components this build has,
// child of `parent` (null: a root), stored with its components.
GameObject& AddGameObject(StoredFile& scene, const char* name, Transform* parent,
                          const std::vector<const char*>& components = {})
{
    GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    for (const char* component : components)
    {
        const Kavex::Type* type = Kavex::Type::FindTypeByName(component);
        if (type != nullptr && !type->IsAbstract())
            AddComponent(gameObject, component);
    }
    Transform& transform = *gameObject.QueryComponent<Transform>();
    if (parent != nullptr)
        transform.SetParent(parent, Transform::kLocalSpaceStays);
    scene.Add(gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        scene.Add(gameObject.GetComponentAtIndex(i));
    return gameObject;
}

Transform& TransformOf(GameObject& gameObject)
{
    return *gameObject.QueryComponent<Transform>();
}

// xorshift32: the same numbers on every machine and library, unlike the
// standard distributions.
class Random
{
public:
    explicit Random(uint32_t seed) : m_State(seed != 0 ? seed : 0x9E3779B9u) {}
    uint32_t Next()
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return m_State;
    }
    // Uniform in [low, high).
    float Range(float low, float high) { return low + (high - low) * static_cast<float>(Next() >> 8) / 16777216.0f; }

private:
    uint32_t m_State;
};

Quaternionf RandomRotation(Random& random)
{
    Quaternionf q(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1));
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < 1e-3f)
        return Quaternionf(0, 0, 0, 1);
    return Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
}
} // namespace

bool WriteDemoFolder(const std::string& folder)
{
    if (!WriteCommonFiles(folder))
        return false;
    // The data folder sits beside the executable, whose folder stands for
    // the contents folder the built-in resources are read from.
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.find_last_of('/');
    const std::string contents = slash == std::string::npos ? std::string(".") : trimmed.substr(0, slash);
    if (!WriteBuiltinResourcesIntoContents(contents.empty() ? std::string("/") : contents))
    {
        std::fprintf(stderr, "cannot write the built-in resources into %s\n", contents.c_str());
        return false;
    }
    StoredFile scene(folder, "level0");
    AddLevelManagers(scene);

    GameObject& camera = AddGameObject(scene, "Main Camera", nullptr, {"Camera", "AudioListener"});
    TransformOf(camera).SetLocalPosition(Vector3f(0, 1, -10));
    GameObject& light = AddGameObject(scene, "Directional Light", nullptr, {"Light"});
    TransformOf(light).SetLocalRotation(Quaternionf(0.4082179f, -0.2345697f, 0.1093816f, 0.8754261f));

    GameObject& world = AddGameObject(scene, "World", nullptr);
    AddGameObject(scene, "Ground", &TransformOf(world), {"MeshFilter", "MeshRenderer"});
    GameObject& player = AddGameObject(scene, "Player", &TransformOf(world));
    TransformOf(player).SetLocalPosition(Vector3f(0, 0.5f, 0));
    GameObject& body = AddGameObject(scene, "Body", &TransformOf(player), {"MeshFilter", "MeshRenderer"});
    GameObject& head = AddGameObject(scene, "Head", &TransformOf(body), {"MeshFilter", "MeshRenderer"});
    TransformOf(head).SetLocalPosition(Vector3f(0, 1.5f, 0));
    TransformOf(head).SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 3; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "Crate %d", i);
        GameObject& crate = AddGameObject(scene, name, &TransformOf(world), {"MeshFilter", "MeshRenderer"});
        TransformOf(crate).SetLocalPosition(Vector3f(2.0f * i - 2.0f, 0.5f, 3));
    }

    // The game object that runs the demo's script.
    GameObject& demo = CreateGameObject("Demo", "Transform", nullptr);
    MonoBehaviour& behaviour = *Object::Produce<MonoBehaviour>(0, kMemBaseObject, kObjectCreationDefault);
    behaviour.Reset();
    behaviour.SetScriptInternal(PPtr<MonoScript>(&DemoScript()));
    demo.AddComponentInternal(&behaviour);
    scene.Add(demo);
    for (int i = 0; i < demo.GetComponentCount(); ++i)
        scene.Add(demo.GetComponentAtIndex(i));
    return scene.Write();
}

bool WriteNestedSceneFolder(const std::string& folder, const NestedSceneShape& shape)
{
    if (!WriteCommonFiles(folder))
        return false;
    StoredFile scene(folder, "level0");
    AddLevelManagers(scene);
    Random random(shape.seed);
    char name[48];
    for (int chain = 0; chain < shape.chains; ++chain)
    {
        Transform* parent = nullptr;
        for (int level = 0; level < shape.depth; ++level)
        {
            std::snprintf(name, sizeof(name), "Chain %d Level %d", chain, level);
            GameObject& gameObject = AddGameObject(scene, name, parent);
            Transform& transform = TransformOf(gameObject);
            const Vector3f position(random.Range(-10, 10), random.Range(-10, 10), random.Range(-10, 10));
            const Quaternionf rotation = RandomRotation(random);
            const float scale = random.Range(0.5f, 2.0f);
            transform.SetLocalTRS(position, rotation, Vector3f(scale, scale, scale));
            parent = &transform;
        }
    }
    return scene.Write();
}
} // namespace DemoData
