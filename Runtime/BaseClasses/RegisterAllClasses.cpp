#include "Runtime/BaseClasses/RegisterAllClasses.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteRenderer.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PreloadManager/ResourceManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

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
//   KAVEX_CORE_CLASS(type, descriptor stem, persistent type ID, flags)   the class is in this build
//   KAVEX_STRIPPED_CLASS(type, persistent type ID, namespace)            its subsystem is not yet
// A subsystem that brings its class turns its KAVEX_STRIPPED_CLASS line
// into a KAVEX_CORE_CLASS line (and defines the descriptor with
// KAVEX_IMPLEMENT_CORE_CLASS).
#define KAVEX_CORE_CLASS_TABLE(KAVEX_CORE_CLASS, KAVEX_STRIPPED_CLASS)            \
    KAVEX_CORE_CLASS(AssetBundle, AssetBundle, 142, kTypeNoFlags)                 \
    KAVEX_CORE_CLASS(AssetBundleManifest, AssetBundleManifest, 290, kTypeNoFlags) \
    KAVEX_CORE_CLASS(Behaviour, Behaviour, 8, kTypeIsAbstract)                    \
    KAVEX_STRIPPED_CLASS(BillboardAsset, 226, "")                                 \
    KAVEX_STRIPPED_CLASS(BillboardRenderer, 227, "")                              \
    KAVEX_CORE_CLASS(BuildSettings, BuildSettings, 141, kTypeNoFlags)             \
    KAVEX_STRIPPED_CLASS(Camera, 20, "")                                          \
    KAVEX_STRIPPED_CLASS(ComputeShader, 72, "")                                   \
    KAVEX_STRIPPED_CLASS(Cubemap, 89, "")                                         \
    KAVEX_STRIPPED_CLASS(CustomRenderTexture, 86, "")                             \
    KAVEX_STRIPPED_CLASS(CubemapArray, 188, "")                                   \
    KAVEX_STRIPPED_CLASS(CGProgram, 109, "")                                      \
    KAVEX_CORE_CLASS(DelayedCallManager, DelayedCallManager, 98, kTypeNoFlags)    \
    KAVEX_CORE_CLASS(EditorExtension, EditorExtension, 18, kTypeIsAbstract)       \
    KAVEX_STRIPPED_CLASS(Flare, 121, "")                                          \
    KAVEX_STRIPPED_CLASS(FlareLayer, 124, "")                                     \
    KAVEX_CORE_CLASS(GameObject, GameObject, 1, kTypeNoFlags)                     \
    KAVEX_CORE_CLASS(GameManager, GameManager, 9, kTypeIsAbstract)                \
    KAVEX_CORE_CLASS(GlobalGameManager, GlobalGameManager, 6, kTypeIsAbstract)    \
    KAVEX_CORE_CLASS(GraphicsSettings, GraphicsSettings, 30, kTypeNoFlags)        \
    KAVEX_STRIPPED_CLASS(GUIElement, 133, "")                                     \
    KAVEX_STRIPPED_CLASS(GUILayer, 92, "")                                        \
    KAVEX_STRIPPED_CLASS(GUITexture, 131, "")                                     \
    KAVEX_STRIPPED_CLASS(Halo, 122, "")                                           \
    KAVEX_STRIPPED_CLASS(HaloLayer, 125, "")                                      \
    KAVEX_CORE_CLASS(InputManager, InputManager, 13, kTypeNoFlags)                \
    KAVEX_STRIPPED_CLASS(LensFlare, 123, "")                                      \
    KAVEX_CORE_CLASS(LevelGameManager, LevelGameManager, 3, kTypeIsAbstract)      \
    KAVEX_STRIPPED_CLASS(Light, 108, "")                                          \
    KAVEX_STRIPPED_CLASS(LightProbeGroup, 220, "")                                \
    KAVEX_STRIPPED_CLASS(LightProbeProxyVolume, 259, "")                          \
    KAVEX_STRIPPED_CLASS(LightProbes, 258, "")                                    \
    KAVEX_STRIPPED_CLASS(LightmapSettings, 157, "")                               \
    KAVEX_STRIPPED_CLASS(LineRenderer, 120, "")                                   \
    KAVEX_STRIPPED_CLASS(LODGroup, 205, "")                                       \
    KAVEX_CORE_CLASS(Material, Material, 21, kTypeNoFlags)                        \
    KAVEX_CORE_CLASS(Mesh, Mesh, 43, kTypeNoFlags)                                \
    KAVEX_CORE_CLASS(MeshFilter, MeshFilter, 33, kTypeNoFlags)                    \
    KAVEX_CORE_CLASS(MeshRenderer, MeshRenderer, 23, kTypeNoFlags)                \
    KAVEX_CORE_CLASS(NamedObject, NamedObject, 130, kTypeIsAbstract)              \
    KAVEX_STRIPPED_CLASS(OcclusionArea, 192, "")                                  \
    KAVEX_STRIPPED_CLASS(OcclusionCullingData, 363, "")                           \
    KAVEX_STRIPPED_CLASS(OcclusionPortal, 41, "")                                 \
    KAVEX_CORE_CLASS(PlayerSettings, PlayerSettings, 129, kTypeNoFlags)           \
    KAVEX_CORE_CLASS(PreloadData, PreloadData, 150, kTypeNoFlags)                 \
    KAVEX_STRIPPED_CLASS(ProceduralMaterial, 185, "")                             \
    KAVEX_STRIPPED_CLASS(ProceduralTexture, 186, "")                              \
    KAVEX_STRIPPED_CLASS(Projector, 119, "")                                      \
    KAVEX_STRIPPED_CLASS(ReflectionProbe, 215, "")                                \
    KAVEX_CORE_CLASS(Renderer, Renderer, 25, kTypeIsAbstract)                     \
    KAVEX_STRIPPED_CLASS(RenderSettings, 104, "")                                 \
    KAVEX_STRIPPED_CLASS(RenderTexture, 84, "")                                   \
    KAVEX_CORE_CLASS(ResourceManager, ResourceManager, 147, kTypeNoFlags)         \
    KAVEX_CORE_CLASS(RuntimeInitializeOnLoadManager, OnLoad, 300, kTypeNoFlags)   \
    KAVEX_STRIPPED_CLASS(ScriptMapper, 94, "")                                    \
    KAVEX_STRIPPED_CLASS(Shader, 48, "")                                          \
    KAVEX_STRIPPED_CLASS(ShaderVariantCollection, 200, "")                        \
    KAVEX_STRIPPED_CLASS(SkinnedMeshRenderer, 137, "")                            \
    KAVEX_STRIPPED_CLASS(Skybox, 45, "")                                          \
    KAVEX_STRIPPED_CLASS(SparseTexture, 171, "")                                  \
    KAVEX_STRIPPED_CLASS(SpeedTreeWindAsset, 228, "")                             \
    KAVEX_STRIPPED_CLASS(SortingGroup, 210, "")                                   \
    KAVEX_CORE_CLASS(SpriteRenderer, SpriteRenderer, 212, kTypeNoFlags)           \
    KAVEX_CORE_CLASS(Sprite, Sprite, 213, kTypeNoFlags)                           \
    KAVEX_STRIPPED_CLASS(SubstanceArchive, 184, "")                               \
    KAVEX_CORE_CLASS(TagManager, TagManager, 78, kTypeIsSealed)                   \
    KAVEX_CORE_CLASS(TimeManager, TimeManager, 5, kTypeNoFlags)                   \
    KAVEX_CORE_CLASS(TextAsset, TextAsset, 49, kTypeNoFlags)                      \
    KAVEX_STRIPPED_CLASS(Texture, 27, "")                                         \
    KAVEX_STRIPPED_CLASS(Texture2D, 28, "")                                       \
    KAVEX_STRIPPED_CLASS(Texture2DArray, 187, "")                                 \
    KAVEX_STRIPPED_CLASS(Texture3D, 117, "")                                      \
    KAVEX_STRIPPED_CLASS(TrailRenderer, 96, "")                                   \
    KAVEX_CORE_CLASS(Transform, Transform, 4, kTypeNoFlags)                       \
    KAVEX_CORE_CLASS(QualitySettings, QualitySettings, 47, kTypeNoFlags)          \
    KAVEX_STRIPPED_CLASS(WindZone, 182, "")                                       \
    KAVEX_CORE_CLASS(Kavex::Component, Component, 2, kTypeNoFlags)                \
    KAVEX_CORE_CLASS(UI::RectTransform, RectTransform, 224, kTypeIsSealed)        \
    KAVEX_CORE_CLASS(MonoBehaviour, MonoBehaviour, 114, kTypeNoFlags)             \
    KAVEX_CORE_CLASS(MonoManager, MonoManager, 116, kTypeNoFlags)                 \
    KAVEX_CORE_CLASS(MonoScript, MonoScript, 115, kTypeNoFlags)                   \
    KAVEX_STRIPPED_CLASS(LowerResBlitTexture, 1480428607, "")                     \
    KAVEX_STRIPPED_CLASS(SpriteAtlas, 687078895, "")                              \
    KAVEX_STRIPPED_CLASS(MasterServerInterface, 155, "")                          \
    KAVEX_STRIPPED_CLASS(NetworkManager, 149, "")                                 \
    KAVEX_STRIPPED_CLASS(NetworkView, 148, "")

// The descriptors of the classes in this build and their traits.
#define KAVEX_DECLARE_CORE_CLASS(Type, Stem, PersistentTypeID, Flags)                     \
    extern TypeRegistrationDesc Stem##_TypeRegistrationDesc;                              \
    template<>                                                                            \
    struct CoreClassRegistration<Type>                                                    \
    {                                                                                     \
        static constexpr int kFlags = (Flags);                                            \
        static TypeRegistrationDesc& Descriptor() { return Stem##_TypeRegistrationDesc; } \
    };
// The classes that are not: a declaration, so that their records exist.
#define KAVEX_DECLARE_STRIPPED_CLASS(Type, PersistentTypeID, Namespace) class Type;
KAVEX_CORE_CLASS_TABLE(KAVEX_DECLARE_CORE_CLASS, KAVEX_DECLARE_STRIPPED_CLASS)
#undef KAVEX_DECLARE_CORE_CLASS
#undef KAVEX_DECLARE_STRIPPED_CLASS

namespace
{
template<class T>
void RegisterCoreClass(int persistentTypeID)
{
    // The table and the class's own descriptor must agree, or the factory
    // would make instances of an abstract class (or none of a concrete one).
    const TypeRegistrationDesc& desc = CoreClassRegistration<T>::Descriptor();
    AssertMsg(desc.init.persistentTypeID == persistentTypeID, "core class table and descriptor disagree on the ID");
    AssertMsg(desc.init.isAbstract == ((CoreClassRegistration<T>::kFlags & kTypeIsAbstract) != 0),
              "core class table and descriptor disagree on abstractness");
    RegisterClass<T>();
}
} // namespace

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
#define KAVEX_REGISTER_CORE_CLASS(Type, Stem, PersistentTypeID, Flags) RegisterCoreClass<Type>(PersistentTypeID);
#define KAVEX_REGISTER_STRIPPED_CLASS(Type, PersistentTypeID, Namespace) \
    RegisterStrippedTypeInfo<Type>(PersistentTypeID, #Type, Namespace);
    KAVEX_CORE_CLASS_TABLE(KAVEX_REGISTER_CORE_CLASS, KAVEX_REGISTER_STRIPPED_CLASS)
#undef KAVEX_REGISTER_CORE_CLASS
#undef KAVEX_REGISTER_STRIPPED_CLASS
    ModuleManager::Get().Load();
    // The classes of the modules and of the tests, which declare themselves.
    RegisterStaticallyDeclaredClasses();
}
