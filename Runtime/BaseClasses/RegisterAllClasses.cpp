#include "Runtime/BaseClasses/RegisterAllClasses.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Modules/ModuleManager.h"

// The value types that messages and curves name.
struct Vector3f;
class Polygon2D;
class AudioMixerLiveUpdateBool;
class AudioMixerLiveUpdateFloat;
class Collision;
class Collision2D;
class MonoObject;
class RootMotionData;

// The core classes of the player, in registration order:
//   KAVEX_CLASS(name, persistent type ID, namespace, flags)   declared by its own file
//   KAVEX_STRIPPED_CLASS(name, persistent type ID, namespace) its subsystem is not yet
// A subsystem that brings its class declares it with
// KAVEX_IMPLEMENT_REGISTER_CLASS and turns its KAVEX_STRIPPED_CLASS line
// into a KAVEX_CLASS line with the class's flags.
#define KAVEX_CORE_CLASS_TABLE(KAVEX_CLASS, KAVEX_STRIPPED_CLASS)      \
    KAVEX_CLASS(AssetBundle, 142, "", kTypeNoFlags)                    \
    KAVEX_CLASS(AssetBundleManifest, 290, "", kTypeNoFlags)            \
    KAVEX_CLASS(Behaviour, 8, "", kTypeIsAbstract)                     \
    KAVEX_STRIPPED_CLASS(BillboardAsset, 226, "")                      \
    KAVEX_STRIPPED_CLASS(BillboardRenderer, 227, "")                   \
    KAVEX_CLASS(BuildSettings, 141, "", kTypeNoFlags)                  \
    KAVEX_STRIPPED_CLASS(Camera, 20, "")                               \
    KAVEX_STRIPPED_CLASS(ComputeShader, 72, "")                        \
    KAVEX_STRIPPED_CLASS(Cubemap, 89, "")                              \
    KAVEX_STRIPPED_CLASS(CustomRenderTexture, 86, "")                  \
    KAVEX_STRIPPED_CLASS(CubemapArray, 188, "")                        \
    KAVEX_STRIPPED_CLASS(CGProgram, 109, "")                           \
    KAVEX_CLASS(DelayedCallManager, 98, "", kTypeNoFlags)              \
    KAVEX_CLASS(EditorExtension, 18, "", kTypeIsAbstract)              \
    KAVEX_STRIPPED_CLASS(Flare, 121, "")                               \
    KAVEX_STRIPPED_CLASS(FlareLayer, 124, "")                          \
    KAVEX_CLASS(GameObject, 1, "", kTypeNoFlags)                       \
    KAVEX_CLASS(GameManager, 9, "", kTypeIsAbstract)                   \
    KAVEX_CLASS(GlobalGameManager, 6, "", kTypeIsAbstract)             \
    KAVEX_CLASS(GraphicsSettings, 30, "", kTypeNoFlags)                \
    KAVEX_STRIPPED_CLASS(GUIElement, 133, "")                          \
    KAVEX_STRIPPED_CLASS(GUILayer, 92, "")                             \
    KAVEX_STRIPPED_CLASS(GUITexture, 131, "")                          \
    KAVEX_STRIPPED_CLASS(Halo, 122, "")                                \
    KAVEX_STRIPPED_CLASS(HaloLayer, 125, "")                           \
    KAVEX_CLASS(InputManager, 13, "", kTypeNoFlags)                    \
    KAVEX_STRIPPED_CLASS(LensFlare, 123, "")                           \
    KAVEX_CLASS(LevelGameManager, 3, "", kTypeIsAbstract)              \
    KAVEX_STRIPPED_CLASS(Light, 108, "")                               \
    KAVEX_STRIPPED_CLASS(LightProbeGroup, 220, "")                     \
    KAVEX_STRIPPED_CLASS(LightProbeProxyVolume, 259, "")               \
    KAVEX_STRIPPED_CLASS(LightProbes, 258, "")                         \
    KAVEX_STRIPPED_CLASS(LightmapSettings, 157, "")                    \
    KAVEX_STRIPPED_CLASS(LineRenderer, 120, "")                        \
    KAVEX_STRIPPED_CLASS(LODGroup, 205, "")                            \
    KAVEX_CLASS(Material, 21, "", kTypeNoFlags)                        \
    KAVEX_CLASS(Mesh, 43, "", kTypeNoFlags)                            \
    KAVEX_CLASS(MeshFilter, 33, "", kTypeNoFlags)                      \
    KAVEX_CLASS(MeshRenderer, 23, "", kTypeNoFlags)                    \
    KAVEX_CLASS(NamedObject, 130, "", kTypeIsAbstract)                 \
    KAVEX_STRIPPED_CLASS(OcclusionArea, 192, "")                       \
    KAVEX_STRIPPED_CLASS(OcclusionCullingData, 363, "")                \
    KAVEX_STRIPPED_CLASS(OcclusionPortal, 41, "")                      \
    KAVEX_CLASS(PlayerSettings, 129, "", kTypeNoFlags)                 \
    KAVEX_CLASS(PreloadData, 150, "", kTypeNoFlags)                    \
    KAVEX_STRIPPED_CLASS(ProceduralMaterial, 185, "")                  \
    KAVEX_STRIPPED_CLASS(ProceduralTexture, 186, "")                   \
    KAVEX_STRIPPED_CLASS(Projector, 119, "")                           \
    KAVEX_STRIPPED_CLASS(ReflectionProbe, 215, "")                     \
    KAVEX_CLASS(Renderer, 25, "", kTypeIsAbstract)                     \
    KAVEX_STRIPPED_CLASS(RenderSettings, 104, "")                      \
    KAVEX_STRIPPED_CLASS(RenderTexture, 84, "")                        \
    KAVEX_CLASS(ResourceManager, 147, "", kTypeNoFlags)                \
    KAVEX_CLASS(RuntimeInitializeOnLoadManager, 300, "", kTypeNoFlags) \
    KAVEX_STRIPPED_CLASS(ScriptMapper, 94, "")                         \
    KAVEX_STRIPPED_CLASS(Shader, 48, "")                               \
    KAVEX_STRIPPED_CLASS(ShaderVariantCollection, 200, "")             \
    KAVEX_STRIPPED_CLASS(SkinnedMeshRenderer, 137, "")                 \
    KAVEX_STRIPPED_CLASS(Skybox, 45, "")                               \
    KAVEX_STRIPPED_CLASS(SparseTexture, 171, "")                       \
    KAVEX_STRIPPED_CLASS(SpeedTreeWindAsset, 228, "")                  \
    KAVEX_STRIPPED_CLASS(SortingGroup, 210, "")                        \
    KAVEX_CLASS(SpriteRenderer, 212, "", kTypeNoFlags)                 \
    KAVEX_CLASS(Sprite, 213, "", kTypeNoFlags)                         \
    KAVEX_STRIPPED_CLASS(SubstanceArchive, 184, "")                    \
    KAVEX_CLASS(TagManager, 78, "", kTypeIsSealed)                     \
    KAVEX_CLASS(TimeManager, 5, "", kTypeNoFlags)                      \
    KAVEX_CLASS(TextAsset, 49, "", kTypeNoFlags)                       \
    KAVEX_STRIPPED_CLASS(Texture, 27, "")                              \
    KAVEX_STRIPPED_CLASS(Texture2D, 28, "")                            \
    KAVEX_STRIPPED_CLASS(Texture2DArray, 187, "")                      \
    KAVEX_STRIPPED_CLASS(Texture3D, 117, "")                           \
    KAVEX_STRIPPED_CLASS(TrailRenderer, 96, "")                        \
    KAVEX_CLASS(Transform, 4, "", kTypeNoFlags)                        \
    KAVEX_CLASS(QualitySettings, 47, "", kTypeNoFlags)                 \
    KAVEX_STRIPPED_CLASS(WindZone, 182, "")                            \
    KAVEX_CLASS(Component, 2, "Kavex", kTypeNoFlags)                   \
    KAVEX_CLASS(RectTransform, 224, "UI", kTypeIsSealed)               \
    KAVEX_CLASS(MonoBehaviour, 114, "", kTypeNoFlags)                  \
    KAVEX_CLASS(MonoManager, 116, "", kTypeNoFlags)                    \
    KAVEX_CLASS(MonoScript, 115, "", kTypeNoFlags)                     \
    KAVEX_STRIPPED_CLASS(LowerResBlitTexture, 1480428607, "")          \
    KAVEX_STRIPPED_CLASS(SpriteAtlas, 687078895, "")                   \
    KAVEX_STRIPPED_CLASS(MasterServerInterface, 155, "")               \
    KAVEX_STRIPPED_CLASS(NetworkManager, 149, "")                      \
    KAVEX_STRIPPED_CLASS(NetworkView, 148, "")

// A stripped class is declared, so that TypeOf<T>() in code that names it
// before its subsystem exists is the record registered under its ID.
#define KAVEX_DECLARE_CLASS(Name, PersistentTypeID, Namespace, Flags)
#define KAVEX_DECLARE_STRIPPED_CLASS(Name, PersistentTypeID, Namespace) class Name;
KAVEX_CORE_CLASS_TABLE(KAVEX_DECLARE_CLASS, KAVEX_DECLARE_STRIPPED_CLASS)
#undef KAVEX_DECLARE_CLASS
#undef KAVEX_DECLARE_STRIPPED_CLASS

namespace
{
#define KAVEX_CLASS_ENTRY(Name, PersistentTypeID, Namespace, Flags) \
    {PersistentTypeID, #Name, Namespace, Flags, nullptr},
#define KAVEX_STRIPPED_CLASS_ENTRY(Name, PersistentTypeID, Namespace) \
    {PersistentTypeID, #Name, Namespace, kTypeIsStripped, &TypeInfoContainer<Name>::rtti},
constexpr ClassTableEntry kCoreClassTable[] = {KAVEX_CORE_CLASS_TABLE(KAVEX_CLASS_ENTRY, KAVEX_STRIPPED_CLASS_ENTRY)};
#undef KAVEX_CLASS_ENTRY
#undef KAVEX_STRIPPED_CLASS_ENTRY
constexpr size_t kCoreClassCount = sizeof(kCoreClassTable) / sizeof(kCoreClassTable[0]);

constexpr bool HasUniquePersistentTypeIDs(const ClassTableEntry* table, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (table[i].persistentTypeID == table[j].persistentTypeID)
                return false;
    return true;
}
static_assert(HasUniquePersistentTypeIDs(kCoreClassTable, kCoreClassCount),
              "two lines of the core class table share a persistent type ID");

// The stripped records of class lines whose class this build does not
// link, one slot a line; zero-initialised.
RTTI gUnlinkedCoreClassRecords[kCoreClassCount];

// The first provider of the ID that no line has taken yet, or -1.
int FindClassProvider(const ClassProviderList& providers, const bool* taken, int persistentTypeID)
{
    for (int i = 0; i < providers.count; ++i)
        if (!taken[i] && providers.providers[i].desc->init.persistentTypeID == persistentTypeID)
            return i;
    return -1;
}

void RegisterClassProvider(TypeManager& registry, const ClassProvider& provider)
{
    if (provider.complete != nullptr)
        provider.complete(*provider.desc);
    registry.RegisterType(*provider.desc);
}

// The table and the class's own descriptor must agree, or the factory
// would make instances of an abstract class (or none of a concrete one),
// and files would read another class's data.
void CheckProviderAgreesWithLine(const ClassTableEntry& line, const RTTI& init)
{
    AssertFormatMsg((line.flags & kTypeIsStripped) == 0,
                    "core class table lists %s (%d) as stripped, but the build declares the class", line.name,
                    line.persistentTypeID);
    AssertFormatMsg(strcmp(init.className, line.name) == 0 && strcmp(init.classNamespace, line.classNamespace) == 0,
                    "core class table and descriptor disagree on the name of ID %d (%s, %s)", line.persistentTypeID,
                    line.name, init.className);
    AssertFormatMsg(init.isAbstract == ((line.flags & kTypeIsAbstract) != 0),
                    "core class table and descriptor disagree on abstractness (%s)", line.name);
    AssertFormatMsg(init.isSealed == ((line.flags & kTypeIsSealed) != 0),
                    "core class table and descriptor disagree on sealing (%s)", line.name);
}

void LoadStaticallyLinkedModules()
{
    ModuleManager::Get().Load();
}
} // namespace

void RegisterClassesInTableOrder(TypeManager& registry, const ClassTableEntry* table, size_t tableCount,
                                 RTTI* unlinkedRecords, const ClassProviderList& providers, void (*afterTable)())
{
    bool taken[ClassProviderList::kMaxProviders] = {};
    for (size_t i = 0; i < tableCount; ++i)
    {
        const ClassTableEntry& line = table[i];
        const int found = FindClassProvider(providers, taken, line.persistentTypeID);
        if (found >= 0)
        {
            taken[found] = true;
            CheckProviderAgreesWithLine(line, providers.providers[found].desc->init);
            RegisterClassProvider(registry, providers.providers[found]);
            continue;
        }
        RTTI* record = line.strippedRecord != nullptr ? line.strippedRecord : &unlinkedRecords[i];
        registry.RegisterStrippedTypeInfo(line.persistentTypeID, record, line.name, line.classNamespace);
    }
    if (afterTable != nullptr)
        afterTable();
    for (int i = 0; i < providers.count; ++i)
        if (!taken[i])
            RegisterClassProvider(registry, providers.providers[i]);
}

void RegisterBuiltinTypes()
{
    TypeManager& registry = *TypeManager::ms_Instance;
    registry.RegisterNonObjectType(100000, &TypeInfoContainer<int>::rtti, "int", "");
    registry.RegisterNonObjectType(100001, &TypeInfoContainer<bool>::rtti, "bool", "");
    registry.RegisterNonObjectType(100002, &TypeInfoContainer<float>::rtti, "float", "");
    registry.RegisterNonObjectType(100011, &TypeInfoContainer<void>::rtti, "void", "");
    registry.RegisterNonObjectType(100010, &TypeInfoContainer<Polygon2D>::rtti, "Polygon2D", "");
    registry.RegisterNonObjectType(100005, &TypeInfoContainer<Vector3f>::rtti, "Vector3f", "");
    registry.RegisterNonObjectType(100009, &TypeInfoContainer<AudioMixerLiveUpdateBool>::rtti,
                                   "AudioMixerLiveUpdateBool", "");
    registry.RegisterNonObjectType(100008, &TypeInfoContainer<AudioMixerLiveUpdateFloat>::rtti,
                                   "AudioMixerLiveUpdateFloat", "");
    registry.RegisterNonObjectType(100004, &TypeInfoContainer<Collision>::rtti, "Collision", "");
    registry.RegisterNonObjectType(100007, &TypeInfoContainer<Collision2D>::rtti, "Collision2D", "");
    registry.RegisterNonObjectType(100003, &TypeInfoContainer<MonoObject>::rtti, "MonoObject", "");
    registry.RegisterNonObjectType(100006, &TypeInfoContainer<RootMotionData>::rtti, "RootMotionData", "");
}

void RegisterAllClasses()
{
    RegisterBuiltinTypes();
    RegisterClassesInTableOrder(*TypeManager::ms_Instance, kCoreClassTable, kCoreClassCount, gUnlinkedCoreClassRecords,
                                GetStaticClassProviders(), &LoadStaticallyLinkedModules);
}
