#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ManagedStackFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

const char* const kCoreModuleAssembly = "KavexEngine.CoreModule.dll";
const char* const kSceneManagementNamespace = "KavexEngine.SceneManagement";

namespace
{
// The modules' class tables; zero-initialised before any static
// constructor runs, so a table may register at any time.
CallbackArray s_ModuleFillCallbacks;
CallbackArray s_ModuleClearCallbacks;

ScriptingClassPtr CorlibClass(const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = scripting_class_from_name(scripting_get_corlib(), nameSpace, name);
    if (klass == nullptr)
        ErrorString(Format("Unable to find corlib type %s.%s", nameSpace, name));
    return klass;
}

ScriptingClassPtr NestedClassNamed(ScriptingClassPtr outer, const char* name)
{
    ScriptingTempVector<ScriptingClassPtr> nested;
    scripting_class_get_nested_types(outer, nested);
    for (ScriptingClassPtr klass : nested)
        if (strcmp(scripting_class_get_name(klass), name) == 0)
            return klass;
    return nullptr;
}
} // namespace

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    static const CommonScriptingClasses kNone;
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses() : kNone;
}

void SetupModuleScriptingClasses(void (*fill)(), void (*clear)())
{
    s_ModuleFillCallbacks.Register(fill);
    s_ModuleClearCallbacks.Register(clear);
}

void FillCommonScriptingClasses(CommonScriptingClasses& classes)
{
    s_ModuleFillCallbacks.Invoke();
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    classes.engineImage = engineObject != nullptr ? scripting_class_get_image(engineObject) : nullptr;
    FillCommonScriptingClassesCorlibOnly(classes);
}

void FillCommonScriptingClassesCorlibOnly(CommonScriptingClasses& classes)
{
    classes.iEnumerator = CorlibClass("System.Collections", "IEnumerator");
    classes.object = CorlibClass("System", "Object");
    classes.type = CorlibClass("System", "Type");
    classes.valueType = CorlibClass("System", "ValueType");
    classes.attribute = CorlibClass("System", "Attribute");
    classes.string = CorlibClass("System", "String");
    classes.int_32 = CorlibClass("System", "Int32");
    classes.single = CorlibClass("System", "Single");
    classes.double_ = CorlibClass("System", "Double");
    classes.sbyte = CorlibClass("System", "SByte");
    classes.byte = CorlibClass("System", "Byte");
    classes.char_ = CorlibClass("System", "Char");
    classes.intPtr = CorlibClass("System", "IntPtr");
    classes.uint_16 = CorlibClass("System", "UInt16");
    classes.uint_32 = CorlibClass("System", "UInt32");
    classes.uint_64 = CorlibClass("System", "UInt64");
    classes.int_16 = CorlibClass("System", "Int16");
    classes.int_64 = CorlibClass("System", "Int64");
    classes.uint_64 = CorlibClass("System", "UInt64");
    classes.boolean = CorlibClass("System", "Boolean");
    classes.multicastDelegate = CorlibClass("System", "MulticastDelegate");
    classes.attributeUsageAttribute = CorlibClass("System", "AttributeUsageAttribute");
    classes.hashtable = CorlibClass("System.Collections", "Hashtable");
    classes.arrayList = CorlibClass("System.Collections", "ArrayList");
    classes.iList = CorlibClass("System.Collections", "IList");
    classes.iDictionary = CorlibClass("System.Collections", "IDictionary");
    classes.dateTime = CorlibClass("System", "DateTime");
    classes.fixedBufferAttribute = CorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute");

    classes.iEnumerator_MoveNext = RequireCorLibMethod("System.Collections", "IEnumerator", "MoveNext");
    classes.iEnumerator_Current = RequireCorLibMethod("System.Collections", "IEnumerator", "get_Current");
    classes.iDisposable_Dispose = RequireCorLibMethod("System", "IDisposable", "Dispose");
    classes.enumClass = mono_get_enum_class();
    classes.floatArray = classes.single != nullptr ? scripting_array_class_get(classes.single, 1) : nullptr;
}

void ClearCommonScriptingClasses(CommonScriptingClasses& classes)
{
    s_ModuleClearCallbacks.Invoke();
    classes = CommonScriptingClasses();
}

ScriptingClassPtr OptionalType(const char* assembly, const char* nameSpace, const char* name)
{
    if (strchr(name, '/') == nullptr)
        return scripting_class_from_fullname(assembly, nameSpace, name);
    core::string path(name, kMemTempAlloc);
    ScriptingClassPtr klass = nullptr;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == core::string::npos)
            end = path.size();
        const core::string segment(path.c_str() + start, end - start, kMemTempAlloc);
        klass = start == 0 ? scripting_class_from_fullname(assembly, nameSpace, segment.c_str())
                           : NestedClassNamed(klass, segment.c_str());
        if (klass == nullptr)
            return nullptr;
        start = end + 1;
    }
    return klass;
}

ScriptingClassPtr RequireType(const char* assembly, const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = OptionalType(assembly, nameSpace, name);
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", assembly, nameSpace, name));
    return klass;
}

ScriptingMethodPtr OptionalMethod(const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName)
{
    return Scripting::GetMethod(OptionalType(assembly, nameSpace, className), methodName);
}

ScriptingMethodPtr RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                 const char* methodName)
{
    ScriptingMethodPtr method = OptionalMethod(assembly, nameSpace, className, methodName);
    if (method.method == nullptr)
        ErrorString(Format("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className));
    return method;
}

ScriptingMethodPtr RequireCorLibMethod(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingMethodPtr method =
        Scripting::GetMethod(scripting_class_from_name(scripting_get_corlib(), nameSpace, className), methodName);
    if (method.method == nullptr)
        ErrorString(Format("Unable to find method %s in corlib %s.%s", methodName, nameSpace, className));
    return method;
}

ScriptingMethodPtr Scripting::GetMethod(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr ? scripting_class_get_method_from_name(klass, name, -1) : ScriptingMethodPtr();
}

// --- Core scripting classes ------------------------------------------------------

bool CanBuildScriptingClassTables()
{
    return IsMonoInitialized() && GetScriptingManagerPtr() != nullptr;
}

void LookUpScriptingClassTableEntry(const char* assembly, const char* nameSpace, const char* className,
                                    const char* methodName, bool required, ScriptingClassPtr* classField,
                                    ScriptingMethodPtr* methodField)
{
    if (methodName == nullptr)
        *classField =
            required ? RequireType(assembly, nameSpace, className) : OptionalType(assembly, nameSpace, className);
    else
        *methodField = required ? RequireMethod(assembly, nameSpace, className, methodName)
                                : OptionalMethod(assembly, nameSpace, className, methodName);
}

const ScriptingClassTableEntry<CoreScriptingClasses> kCoreScriptingClassEntries[] = {
    OptionalClassEntry("KavexEngine", "_AndroidJNIHelper", &CoreScriptingClasses::androidJNIHelper_),
    OptionalClassEntry("KavexEngine", "AndroidJNIHelper", &CoreScriptingClasses::androidJNIHelper),
    RequiredClassEntry("KavexEngine", "AnimationCurve", &CoreScriptingClasses::animationCurve),
    RequiredMethodEntry("KavexEngine", "Application", "CallLogCallback", &CoreScriptingClasses::callLogCallback),
    RequiredMethodEntry("KavexEngine", "Application", "CallLowMemory", &CoreScriptingClasses::callLowMemory),
    RequiredMethodEntry("KavexEngine", "Application", "InvokeOnBeforeRender",
                        &CoreScriptingClasses::invokeOnBeforeRender),
    RequiredClassEntry("KavexEngine", "AssemblyIsEditorAssembly", &CoreScriptingClasses::assemblyIsEditorAssembly),
    RequiredClassEntry("KavexEngine", "AssetBundleCreateRequest", &CoreScriptingClasses::assetBundleCreateRequest),
    RequiredClassEntry("KavexEngine", "AssetBundleRequest", &CoreScriptingClasses::assetBundleRequest),
    RequiredClassEntry("KavexEngine", "AsyncOperation", &CoreScriptingClasses::asyncOperation),
    OptionalClassEntry("KavexEngine", "AtomicSafetyHandle", &CoreScriptingClasses::atomicSafetyHandle),
    RequiredMethodEntry("KavexEngine", "AttributeHelperEngine", "CheckIsEditorScript",
                        &CoreScriptingClasses::checkIsEditorScript),
    RequiredMethodEntry("KavexEngine", "AttributeHelperEngine", "GetDefaultExecutionOrderFor",
                        &CoreScriptingClasses::getDefaultExecutionOrderFor),
    RequiredMethodEntry("KavexEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion",
                        &CoreScriptingClasses::getParentTypeDisallowingMultipleInclusion),
    RequiredMethodEntry("KavexEngine", "AttributeHelperEngine", "GetRequiredComponents",
                        &CoreScriptingClasses::getRequiredComponents),
    OptionalClassEntry("KavexEngine", "Behaviour", &CoreScriptingClasses::behaviour),
    OptionalClassEntry("KavexEngine", "BitStream", &CoreScriptingClasses::bitStream),
    OptionalClassEntry("KavexEngine", "BoneWeight", &CoreScriptingClasses::boneWeight),
    OptionalClassEntry("KavexEngine", "Bounds", &CoreScriptingClasses::bounds),
    OptionalClassEntry("KavexEngine", "CachedAssetBundle", &CoreScriptingClasses::cachedAssetBundle),
    OptionalClassEntry("KavexEngine", "CacheIndex", &CoreScriptingClasses::cacheIndex),
    OptionalClassEntry("KavexEngine", "Camera", &CoreScriptingClasses::camera),
    RequiredMethodEntry("KavexEngine", "Camera", "FireOnPostRender", &CoreScriptingClasses::fireOnPostRender),
    RequiredMethodEntry("KavexEngine", "Camera", "FireOnPreCull", &CoreScriptingClasses::fireOnPreCull),
    RequiredMethodEntry("KavexEngine", "Camera", "FireOnPreRender", &CoreScriptingClasses::fireOnPreRender),
    RequiredMethodEntry("KavexEngine", "ClassLibraryInitializer", "Init",
                        &CoreScriptingClasses::classLibraryInitializer_Init),
    OptionalClassEntry("KavexEngine.Collections", "Allocator", &CoreScriptingClasses::allocator),
    RequiredClassEntry("KavexEngine.Collections", "DeallocateOnJobCompletionAttribute",
                       &CoreScriptingClasses::deallocateOnJobCompletionAttribute),
    RequiredClassEntry("KavexEngine.Collections", "NativeContainerAttribute",
                       &CoreScriptingClasses::nativeContainerAttribute),
    RequiredClassEntry("KavexEngine.Collections", "NativeContainerSupportsAtomicWriteAttribute",
                       &CoreScriptingClasses::nativeContainerSupportsAtomicWriteAttribute),
    RequiredClassEntry("KavexEngine.Collections", "NativeContainerSupportsMinMaxWriteRestrictionAttribute",
                       &CoreScriptingClasses::nativeContainerSupportsMinMaxWriteRestrictionAttribute),
    RequiredClassEntry("KavexEngine.Collections", "ReadOnlyAttribute", &CoreScriptingClasses::readOnlyAttribute),
    RequiredClassEntry("KavexEngine.Collections", "ReadWriteAttribute", &CoreScriptingClasses::readWriteAttribute),
    RequiredClassEntry("KavexEngine.Collections", "WriteOnlyAttribute", &CoreScriptingClasses::writeOnlyAttribute),
    OptionalClassEntry("KavexEngine", "Color", &CoreScriptingClasses::color),
    OptionalClassEntry("KavexEngine", "Color32", &CoreScriptingClasses::color32),
    RequiredClassEntry("KavexEngine", "Component", &CoreScriptingClasses::component),
    RequiredClassEntry("KavexEngine", "ContextMenu", &CoreScriptingClasses::contextMenu),
    RequiredClassEntry("KavexEngine", "Coroutine", &CoreScriptingClasses::coroutine),
    RequiredMethodEntry("KavexEngine.CSSLayout", "Native", "CSSNodeMeasureInvoke",
                        &CoreScriptingClasses::cssNodeMeasureInvoke),
    RequiredMethodEntry("KavexEngine", "CullingGroup", "SendEvents", &CoreScriptingClasses::sendEvents),
    OptionalClassEntry("KavexEngine", "CustomRenderTexture", &CoreScriptingClasses::customRenderTexture),
    OptionalClassEntry("KavexEngine", "CustomRenderTextureUpdateZone",
                       &CoreScriptingClasses::customRenderTextureUpdateZone),
    OptionalClassEntry("KavexEngine", "DefaultExecutionOrder", &CoreScriptingClasses::defaultExecutionOrder),
    OptionalClassEntry("KavexEngine", "DiagnosticSwitch", &CoreScriptingClasses::diagnosticSwitch),
    OptionalMethodEntry("KavexEngine", "DiagnosticSwitch", "AppendDiagnosticSwitchToList",
                        &CoreScriptingClasses::appendDiagnosticSwitchToList),
    OptionalClassEntry("KavexEngine", "Display", &CoreScriptingClasses::display),
    RequiredMethodEntry("KavexEngine", "Display", "FireDisplaysUpdated", &CoreScriptingClasses::fireDisplaysUpdated),
    RequiredMethodEntry("KavexEngine", "Display", "RecreateDisplayList", &CoreScriptingClasses::recreateDisplayList),
    OptionalMethodEntry("KavexEngine", "EnumInfo", "CreateEnumInfoFromNativeEnum",
                        &CoreScriptingClasses::createEnumInfoFromNativeEnum),
    OptionalClassEntry("KavexEngine.Events", "KavexEventBase", &CoreScriptingClasses::kavexEventBase),
    OptionalClassEntry("KavexEngine.Experimental.Rendering", "CullingParameters",
                       &CoreScriptingClasses::cullingParameters),
    OptionalClassEntry("KavexEngine.Experimental.Rendering", "CullResults", &CoreScriptingClasses::cullResults),
    OptionalClassEntry("KavexEngine.Experimental.Rendering", "DrawShadowsSettings",
                       &CoreScriptingClasses::drawShadowsSettings),
    RequiredMethodEntry("KavexEngine.Experimental.Rendering", "RenderPipelineManager", "CleanupRenderPipeline",
                        &CoreScriptingClasses::cleanupRenderPipeline),
    RequiredMethodEntry("KavexEngine.Experimental.Rendering", "RenderPipelineManager", "DoRenderLoop_Internal",
                        &CoreScriptingClasses::doRenderLoop_Internal),
    OptionalClassEntry("KavexEngine.Experimental.Rendering", "ShadowSplitData", &CoreScriptingClasses::shadowSplitData),
    OptionalClassEntry("KavexEngine.Experimental.Rendering", "VisibleLight", &CoreScriptingClasses::visibleLight),
    OptionalClassEntry("KavexEngine.Experimental.Rendering", "VisibleReflectionProbe",
                       &CoreScriptingClasses::visibleReflectionProbe),
    OptionalClassEntry("KavexEngine", "ExposedReference`1", &CoreScriptingClasses::exposedReference),
    RequiredClassEntry("KavexEngine", "FailedToLoadScriptObject", &CoreScriptingClasses::failedToLoadScriptObject),
    RequiredClassEntry("KavexEngine", "Gradient", &CoreScriptingClasses::gradient),
    OptionalClassEntry("KavexEngine", "GradientAlphaKey", &CoreScriptingClasses::gradientAlphaKey),
    OptionalClassEntry("KavexEngine", "GradientColorKey", &CoreScriptingClasses::gradientColorKey),
    OptionalClassEntry("KavexEngine", "Hash128", &CoreScriptingClasses::hash128),
    OptionalClassEntry("KavexEngine", "HelpURLAttribute", &CoreScriptingClasses::helpURLAttribute),
    OptionalClassEntry("KavexEngine", "HideInInspector", &CoreScriptingClasses::hideInInspector),
    OptionalClassEntry("KavexEngine", "HostData", &CoreScriptingClasses::hostData),
    OptionalClassEntry("KavexEngine", "ImageEffectOpaque", &CoreScriptingClasses::imageEffectOpaque),
    OptionalClassEntry("KavexEngine", "ImageEffectTransformsToLDR", &CoreScriptingClasses::imageEffectTransformsToLDR),
    RequiredClassEntry("KavexEngine", "ISerializationCallbackReceiver",
                       &CoreScriptingClasses::iSerializationCallbackReceiver),
    OptionalMethodEntry("KavexEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize",
                        &CoreScriptingClasses::onAfterDeserialize),
    OptionalMethodEntry("KavexEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize",
                        &CoreScriptingClasses::onBeforeSerialize),
    RequiredClassEntry("KavexEngine", "Keyframe", &CoreScriptingClasses::keyframe),
    OptionalClassEntry("KavexEngine", "LayerMask", &CoreScriptingClasses::layerMask),
    OptionalClassEntry("KavexEngine", "LightmapData", &CoreScriptingClasses::lightmapData),
    OptionalClassEntry("KavexEngine", "LOD", &CoreScriptingClasses::lod),
    OptionalClassEntry("KavexEngine", "Matrix4x4", &CoreScriptingClasses::matrix4x4),
    RequiredClassEntry("KavexEngine", "MonoBehaviour", &CoreScriptingClasses::monoBehaviour),
    RequiredMethodEntry("KavexEngine.Networking.PlayerConnection", "PlayerConnection", "ConnectedCallbackInternal",
                        &CoreScriptingClasses::connectedCallbackInternal),
    RequiredMethodEntry("KavexEngine.Networking.PlayerConnection", "PlayerConnection", "DisconnectedCallback",
                        &CoreScriptingClasses::disconnectedCallback),
    RequiredMethodEntry("KavexEngine.Networking.PlayerConnection", "PlayerConnection", "MessageCallbackInternal",
                        &CoreScriptingClasses::messageCallbackInternal),
    OptionalClassEntry("KavexEngine", "NetworkMessageInfo", &CoreScriptingClasses::networkMessageInfo),
    OptionalClassEntry("KavexEngine", "NetworkPlayer", &CoreScriptingClasses::networkPlayer),
    OptionalClassEntry("KavexEngine", "NetworkViewID", &CoreScriptingClasses::networkViewID),
    RequiredClassEntry("KavexEngine", "Object", &CoreScriptingClasses::object),
    OptionalClassEntry("KavexEngine", "Plane", &CoreScriptingClasses::plane),
    RequiredClassEntry("KavexEngine.Playables", "Playable", &CoreScriptingClasses::playable),
    RequiredClassEntry("KavexEngine.Playables", "PlayableAsset", &CoreScriptingClasses::playableAsset),
    RequiredMethodEntry("KavexEngine.Playables", "PlayableAsset", "Internal_CreatePlayable",
                        &CoreScriptingClasses::internal_CreatePlayable),
    RequiredMethodEntry("KavexEngine.Playables", "PlayableAsset", "Internal_GetPlayableAssetDuration",
                        &CoreScriptingClasses::internal_GetPlayableAssetDuration),
    RequiredClassEntry("KavexEngine.Playables", "PlayableBehaviour", &CoreScriptingClasses::playableBehaviour),
    OptionalClassEntry("KavexEngine.Playables", "PlayableGraph", &CoreScriptingClasses::playableGraph),
    OptionalClassEntry("KavexEngine.Playables", "PlayableHandle", &CoreScriptingClasses::playableHandle),
    RequiredClassEntry("KavexEngine.Playables", "PlayableOutput", &CoreScriptingClasses::playableOutput),
    OptionalClassEntry("KavexEngine.Playables", "PlayableOutputHandle", &CoreScriptingClasses::playableOutputHandle),
    RequiredClassEntry("KavexEngine.Playables", "ScriptPlayableOutput", &CoreScriptingClasses::scriptPlayableOutput),
    RequiredClassEntry("KavexEngine", "PreferBinarySerialization", &CoreScriptingClasses::preferBinarySerialization),
    OptionalClassEntry("KavexEngine", "ProceduralPropertyDescription",
                       &CoreScriptingClasses::proceduralPropertyDescription),
    OptionalClassEntry("KavexEngine.Profiling", "CustomSampler", &CoreScriptingClasses::customSampler),
    OptionalClassEntry("KavexEngine.Profiling", "Recorder", &CoreScriptingClasses::recorder),
    OptionalClassEntry("KavexEngine.Profiling", "Sampler", &CoreScriptingClasses::sampler),
    OptionalClassEntry("KavexEngine", "PropertyName", &CoreScriptingClasses::propertyName),
    OptionalClassEntry("KavexEngine", "Quaternion", &CoreScriptingClasses::quaternion),
    OptionalClassEntry("KavexEngine", "Rect", &CoreScriptingClasses::rect),
    OptionalClassEntry("KavexEngine", "RectOffset", &CoreScriptingClasses::rectOffset),
    RequiredMethodEntry("KavexEngine", "RectTransform", "SendReapplyDrivenProperties",
                        &CoreScriptingClasses::sendReapplyDrivenProperties),
    OptionalClassEntry("KavexEngine.Rendering", "CommandBuffer", &CoreScriptingClasses::commandBuffer),
    OptionalClassEntry("KavexEngine.Rendering", "GraphicsDeviceType", &CoreScriptingClasses::graphicsDeviceType),
    OptionalClassEntry("KavexEngine.Rendering", "ReflectionProbeBlendInfo",
                       &CoreScriptingClasses::reflectionProbeBlendInfo),
    OptionalClassEntry("KavexEngine.Rendering", "SphericalHarmonicsL2", &CoreScriptingClasses::sphericalHarmonicsL2),
    OptionalClassEntry("KavexEngine", "RenderTexture", &CoreScriptingClasses::renderTexture),
    OptionalClassEntry("KavexEngine", "Resolution", &CoreScriptingClasses::resolution),
    RequiredClassEntry("KavexEngine", "ResourceRequest", &CoreScriptingClasses::resourceRequest),
    OptionalClassEntry("KavexEngine", "RPC", &CoreScriptingClasses::rpc),
    RequiredClassEntry("KavexEngine.SceneManagement", "SceneManager", &CoreScriptingClasses::sceneManager),
    RequiredMethodEntry("KavexEngine.SceneManagement", "SceneManager", "Internal_ActiveSceneChanged",
                        &CoreScriptingClasses::internal_ActiveSceneChanged),
    RequiredMethodEntry("KavexEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded",
                        &CoreScriptingClasses::internal_SceneLoaded),
    RequiredMethodEntry("KavexEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded",
                        &CoreScriptingClasses::internal_SceneUnloaded),
    RequiredClassEntry("KavexEngine", "ScriptableObject", &CoreScriptingClasses::scriptableObject),
    RequiredMethodEntry("KavexEngine", "SendMouseEvents", "DoSendMouseEvents",
                        &CoreScriptingClasses::doSendMouseEvents),
    RequiredMethodEntry("KavexEngine", "SendMouseEvents", "SetMouseMoved", &CoreScriptingClasses::setMouseMoved),
    RequiredClassEntry("KavexEngine.Serialization", "FormerlySerializedAsAttribute",
                       &CoreScriptingClasses::formerlySerializedAsAttribute),
    RequiredClassEntry("KavexEngine", "SerializeField", &CoreScriptingClasses::serializeField),
    RequiredClassEntry("KavexEngine", "SerializePrivateVariables", &CoreScriptingClasses::serializePrivateVariables),
    RequiredClassEntry("KavexEngine", "SetupCoroutine", &CoreScriptingClasses::setupCoroutine),
    RequiredMethodEntry("KavexEngine", "SetupCoroutine", "InvokeMember", &CoreScriptingClasses::invokeMember),
    RequiredMethodEntry("KavexEngine", "SetupCoroutine", "InvokeMoveNext", &CoreScriptingClasses::invokeMoveNext),
    RequiredMethodEntry("KavexEngine", "StackTraceUtility", "ExtractStackTrace",
                        &CoreScriptingClasses::extractStackTrace),
    RequiredMethodEntry("KavexEngine", "StackTraceUtility", "PostprocessStacktrace",
                        &CoreScriptingClasses::postprocessStacktrace),
    RequiredMethodEntry("KavexEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal",
                        &CoreScriptingClasses::extractStringFromExceptionInternal),
    RequiredMethodEntry("KavexEngine", "StackTraceUtility", "SetProjectFolder",
                        &CoreScriptingClasses::setProjectFolder),
    OptionalClassEntry("KavexEngine", "Texture", &CoreScriptingClasses::texture),
    OptionalClassEntry("KavexEngine", "TrackedReference", &CoreScriptingClasses::trackedReference),
    RequiredMethodEntry("KavexEngine.U2D", "SpriteAtlasManager", "RequestAtlas", &CoreScriptingClasses::requestAtlas),
    RequiredClassEntry("KavexEngine", "KavexException", &CoreScriptingClasses::kavexException),
    RequiredMethodEntry("KavexEngine", "KavexSynchronizationContext", "ExecuteTasks",
                        &CoreScriptingClasses::executeTasks),
    RequiredMethodEntry("KavexEngine", "KavexSynchronizationContext", "InitializeSynchronizationContext",
                        &CoreScriptingClasses::initializeSynchronizationContext),
    OptionalClassEntry("KavexEngine", "Vector2", &CoreScriptingClasses::vector2),
    OptionalClassEntry("KavexEngine", "Vector3", &CoreScriptingClasses::vector3),
    OptionalClassEntry("KavexEngine", "Vector4", &CoreScriptingClasses::vector4),
    RequiredClassEntry("KavexEngine", "WaitForEndOfFrame", &CoreScriptingClasses::waitForEndOfFrame),
    RequiredClassEntry("KavexEngine", "WaitForFixedUpdate", &CoreScriptingClasses::waitForFixedUpdate),
    RequiredClassEntry("KavexEngine", "WaitForSeconds", &CoreScriptingClasses::waitForSeconds),
    RequiredMethodEntry("KavexEngine.Windows.Speech", "DictationRecognizer", "DictationRecognizer_InvokeCompletedEvent",
                        &CoreScriptingClasses::dictationRecognizer_InvokeCompletedEvent),
    RequiredMethodEntry("KavexEngine.Windows.Speech", "DictationRecognizer", "DictationRecognizer_InvokeErrorEvent",
                        &CoreScriptingClasses::dictationRecognizer_InvokeErrorEvent),
    RequiredMethodEntry("KavexEngine.Windows.Speech", "DictationRecognizer",
                        "DictationRecognizer_InvokeHypothesisGeneratedEvent",
                        &CoreScriptingClasses::dictationRecognizer_InvokeHypothesisGeneratedEvent),
    RequiredMethodEntry("KavexEngine.Windows.Speech", "DictationRecognizer",
                        "DictationRecognizer_InvokeResultGeneratedEvent",
                        &CoreScriptingClasses::dictationRecognizer_InvokeResultGeneratedEvent),
    RequiredMethodEntry("KavexEngine.Windows.Speech", "PhraseRecognitionSystem",
                        "PhraseRecognitionSystem_InvokeErrorEvent",
                        &CoreScriptingClasses::phraseRecognitionSystem_InvokeErrorEvent),
    RequiredMethodEntry("KavexEngine.Windows.Speech", "PhraseRecognitionSystem",
                        "PhraseRecognitionSystem_InvokeStatusChangedEvent",
                        &CoreScriptingClasses::phraseRecognitionSystem_InvokeStatusChangedEvent),
    RequiredMethodEntry("KavexEngine.Windows.Speech", "PhraseRecognizer", "InvokePhraseRecognizedEvent",
                        &CoreScriptingClasses::invokePhraseRecognizedEvent),
    RequiredMethodEntry("KavexEngine.Windows.Speech", "PhraseRecognizer", "MarshalSemanticMeaning",
                        &CoreScriptingClasses::marshalSemanticMeaning),
    OptionalClassEntry("KavexEngine", "YieldInstruction", &CoreScriptingClasses::yieldInstruction),
};
const size_t kCoreScriptingClassEntryCount = sizeof(kCoreScriptingClassEntries) / sizeof(kCoreScriptingClassEntries[0]);
static_assert(sizeof(kCoreScriptingClassEntries) / sizeof(kCoreScriptingClassEntries[0]) == 153,
              "the core script class table has 153 entries");

namespace
{
ScriptingClassTable<CoreScriptingClasses>& GetCoreTable()
{
    static ScriptingClassTable<CoreScriptingClasses> table;
    return table;
}
} // namespace

void InitializeCoreScriptingClasses()
{
    InitializeScriptingClassTable(GetCoreTable(), kCoreModuleAssembly, kCoreScriptingClassEntries,
                                  kCoreScriptingClassEntryCount);
}

void ClearCoreScriptingClasses()
{
    CleanupScriptingClassTable(GetCoreTable());
}

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    return GetScriptingClassTable(GetCoreTable(), InitializeCoreScriptingClasses, ClearCoreScriptingClasses);
}

const CoreScriptingClasses* GetCoreScriptingClassesPtr()
{
    return &GetCoreScriptingClasses();
}
