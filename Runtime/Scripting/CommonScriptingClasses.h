#pragma once

#include <cstddef>

#include "Runtime/Scripting/ScriptingTypes.h"

// The core-library classes and methods engine code names, and the engine
// image. The table lives in the scripting manager; it is all null until the
// first load of the assemblies, filled after each load and cleared before
// the next (FillCommonScriptingClasses, ClearCommonScriptingClasses). Read
// on the main thread without locks.
struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage = nullptr; // image of the engine's managed Object class
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr iEnumerator = nullptr; // System.Collections.IEnumerator
    ScriptingClassPtr object = nullptr;      // System.Object
    ScriptingClassPtr type = nullptr;
    ScriptingClassPtr valueType = nullptr;
    ScriptingClassPtr attribute = nullptr;
    ScriptingClassPtr fixedBufferAttribute = nullptr; // System.Runtime.CompilerServices
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uint_16 = nullptr;
    ScriptingClassPtr uint_32 = nullptr;
    ScriptingClassPtr uint_64 = nullptr;
    ScriptingClassPtr int_16 = nullptr;
    ScriptingClassPtr int_32 = nullptr;
    ScriptingClassPtr int_64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr attributeUsageAttribute = nullptr;
    ScriptingClassPtr hashtable = nullptr; // System.Collections
    ScriptingClassPtr arrayList = nullptr; // System.Collections
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr iDictionary = nullptr; // System.Collections
    ScriptingClassPtr iList = nullptr;       // System.Collections
    ScriptingClassPtr sbyte = nullptr;
    ScriptingClassPtr byte = nullptr;
    ScriptingClassPtr char_ = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr single = nullptr;
    ScriptingClassPtr floatArray = nullptr; // float[]
    ScriptingClassPtr double_ = nullptr;
    ScriptingMethodPtr iEnumerator_MoveNext;
    ScriptingMethodPtr iEnumerator_Current; // get_Current
    ScriptingMethodPtr iDisposable_Dispose;
};

// The scripting manager's table; an empty one before the manager exists.
const CommonScriptingClasses& GetCommonScriptingClasses();

// Registers a module's class table with the fills and clears of the common
// table: `fill` runs with every FillCommonScriptingClasses, `clear` with every
// ClearCommonScriptingClasses, in registration order. At most 64 pairs; a
// full array logs "Callback registration failed. Increase kMaxCallback.".
void SetupModuleScriptingClasses(void (*fill)(), void (*clear)());
// Runs the module fills, sets the engine image, then looks up the
// core-library entries (FillCommonScriptingClassesCorlibOnly).
void FillCommonScriptingClasses(CommonScriptingClasses& classes);
// Looks up every core-library entry; a missing class logs "Unable to find
// corlib type %s.%s", a missing method "Unable to find method %s in corlib
// %s.%s" (errors), and its entry stays null.
void FillCommonScriptingClassesCorlibOnly(CommonScriptingClasses& classes);
// Runs the module clears, then sets every entry to null.
void ClearCommonScriptingClasses(CommonScriptingClasses& classes);

// The class `nameSpace.name` of the assembly (file name, as
// scripting_class_from_fullname takes it), or null. `name` may name a nested
// class as "Outer/Inner" (any depth). The Require forms log "Unable to find
// type [%s]%s.%s" and "Unable to find method %s in [%s]%s.%s" (errors) when
// the result is null; the Optional forms report nothing.
ScriptingClassPtr OptionalType(const char* assembly, const char* nameSpace, const char* name);
ScriptingClassPtr RequireType(const char* assembly, const char* nameSpace, const char* name);
// The method of that name with any parameter count, or null.
ScriptingMethodPtr OptionalMethod(const char* assembly, const char* nameSpace, const char* className,
                                  const char* methodName);
ScriptingMethodPtr RequireMethod(const char* assembly, const char* nameSpace, const char* className,
                                 const char* methodName);
// A method of a core-library class; logs "Unable to find method %s in corlib
// %s.%s" (error) and gives null when it is missing.
ScriptingMethodPtr RequireCorLibMethod(const char* nameSpace, const char* className, const char* methodName);

namespace Scripting
{
// The method of that name with any parameter count; null for a null class
// (the runtime is not asked).
ScriptingMethodPtr GetMethod(ScriptingClassPtr klass, const char* name);
} // namespace Scripting

// A script class table: one record of the managed classes and methods that
// native code of one module creates, tests against or calls back, looked up
// in the module's assembly by namespace and name, in table order, each
// result written right after its look-up. A method is found by name alone
// (the first of that name in its class). A missing required entry logs as
// RequireType/RequireMethod do, once per build; a missing optional one is
// silent; either leaves its field null.
template<class Record>
struct ScriptingClassTableEntry
{
    const char* nameSpace;
    const char* className;  // "Outer/Inner" names a nested class
    const char* methodName; // null for a class entry
    bool required;
    ScriptingClassPtr Record::*classField;
    ScriptingMethodPtr Record::*methodField;
};

template<class Record>
constexpr ScriptingClassTableEntry<Record> RequiredClassEntry(const char* nameSpace, const char* className,
                                                              ScriptingClassPtr Record::*field)
{
    return {nameSpace, className, nullptr, true, field, nullptr};
}
template<class Record>
constexpr ScriptingClassTableEntry<Record> OptionalClassEntry(const char* nameSpace, const char* className,
                                                              ScriptingClassPtr Record::*field)
{
    return {nameSpace, className, nullptr, false, field, nullptr};
}
template<class Record>
constexpr ScriptingClassTableEntry<Record> RequiredMethodEntry(const char* nameSpace, const char* className,
                                                               const char* methodName,
                                                               ScriptingMethodPtr Record::*field)
{
    return {nameSpace, className, methodName, true, nullptr, field};
}
template<class Record>
constexpr ScriptingClassTableEntry<Record> OptionalMethodEntry(const char* nameSpace, const char* className,
                                                               const char* methodName,
                                                               ScriptingMethodPtr Record::*field)
{
    return {nameSpace, className, methodName, false, nullptr, field};
}

// A table's record and its state. The record keeps one address for the
// life of the process, so a reference taken before a domain reload reads
// nulls during it instead of dangling. Main thread.
template<class Record>
struct ScriptingClassTable
{
    Record record;
    bool built = false;
    bool registered = false; // with SetupModuleScriptingClasses, on first fetch
};

// Whether the script assemblies can be asked: before that, a fetch leaves
// the table unbuilt instead of reporting every required entry.
bool CanBuildScriptingClassTables();

// One look-up: a class into `classField`, or, with a method name, a method
// into `methodField`.
void LookUpScriptingClassTableEntry(const char* assembly, const char* nameSpace, const char* className,
                                    const char* methodName, bool required, ScriptingClassPtr* classField,
                                    ScriptingMethodPtr* methodField);

// Initialize<M>ScriptingClasses: empties the record, then performs every
// look-up in table order.
template<class Record>
void InitializeScriptingClassTable(ScriptingClassTable<Record>& table, const char* assembly,
                                   const ScriptingClassTableEntry<Record>* entries, size_t count)
{
    table.record = Record();
    table.built = true;
    for (size_t i = 0; i < count; ++i)
    {
        const ScriptingClassTableEntry<Record>& entry = entries[i];
        LookUpScriptingClassTableEntry(assembly, entry.nameSpace, entry.className, entry.methodName, entry.required,
                                       entry.methodName == nullptr ? &(table.record.*entry.classField) : nullptr,
                                       entry.methodName != nullptr ? &(table.record.*entry.methodField) : nullptr);
    }
}

// Cleanup<M>ScriptingClasses: every field null; the next fetch or rebuild
// looks the table up again.
template<class Record>
void CleanupScriptingClassTable(ScriptingClassTable<Record>& table)
{
    table.record = Record();
    table.built = false;
}

// Get<M>ScriptingClasses: on the first fetch registers (initialize,
// cleanup) with SetupModuleScriptingClasses, so the table is dropped when
// a domain reload begins and rebuilt, in the order of first fetches, when
// the new assemblies are loaded; builds the table when it is not built
// and the assemblies can be asked.
template<class Record>
const Record& GetScriptingClassTable(ScriptingClassTable<Record>& table, void (*initialize)(), void (*cleanup)())
{
    if (!table.registered)
    {
        table.registered = true;
        SetupModuleScriptingClasses(initialize, cleanup);
    }
    if (!table.built && CanBuildScriptingClassTables())
        initialize();
    return table.record;
}

// The engine's core script classes and methods, of
// "KavexEngine.CoreModule.dll" (GetCoreScriptingClasses). Fields in table
// order, named after the class or method they hold; "optional" entries are
// silent when missing, the others log.
struct CoreScriptingClasses
{
    ScriptingClassPtr androidJNIHelper_ = nullptr;        // 1. _AndroidJNIHelper (optional)
    ScriptingClassPtr androidJNIHelper = nullptr;         // 2. AndroidJNIHelper (optional)
    ScriptingClassPtr animationCurve = nullptr;           // 3. AnimationCurve
    ScriptingMethodPtr callLogCallback;                   // 4. Application.CallLogCallback
    ScriptingMethodPtr callLowMemory;                     // 5. Application.CallLowMemory
    ScriptingMethodPtr invokeOnBeforeRender;              // 6. Application.InvokeOnBeforeRender
    ScriptingClassPtr assemblyIsEditorAssembly = nullptr; // 7. AssemblyIsEditorAssembly
    ScriptingClassPtr assetBundleCreateRequest = nullptr; // 8. AssetBundleCreateRequest
    ScriptingClassPtr assetBundleRequest = nullptr;       // 9. AssetBundleRequest
    ScriptingClassPtr asyncOperation = nullptr;           // 10. AsyncOperation
    ScriptingClassPtr atomicSafetyHandle = nullptr;       // 11. AtomicSafetyHandle (optional)
    ScriptingMethodPtr checkIsEditorScript;               // 12. AttributeHelperEngine.CheckIsEditorScript
    ScriptingMethodPtr getDefaultExecutionOrderFor;       // 13. AttributeHelperEngine.GetDefaultExecutionOrderFor
    ScriptingMethodPtr
        getParentTypeDisallowingMultipleInclusion;   // 14.
                                                     // AttributeHelperEngine.GetParentTypeDisallowingMultipleInclusion
    ScriptingMethodPtr getRequiredComponents;        // 15. AttributeHelperEngine.GetRequiredComponents
    ScriptingClassPtr behaviour = nullptr;           // 16. Behaviour (optional)
    ScriptingClassPtr bitStream = nullptr;           // 17. BitStream (optional)
    ScriptingClassPtr boneWeight = nullptr;          // 18. BoneWeight (optional)
    ScriptingClassPtr bounds = nullptr;              // 19. Bounds (optional)
    ScriptingClassPtr cachedAssetBundle = nullptr;   // 20. CachedAssetBundle (optional)
    ScriptingClassPtr cacheIndex = nullptr;          // 21. CacheIndex (optional)
    ScriptingClassPtr camera = nullptr;              // 22. Camera (optional)
    ScriptingMethodPtr fireOnPostRender;             // 23. Camera.FireOnPostRender
    ScriptingMethodPtr fireOnPreCull;                // 24. Camera.FireOnPreCull
    ScriptingMethodPtr fireOnPreRender;              // 25. Camera.FireOnPreRender
    ScriptingMethodPtr classLibraryInitializer_Init; // 26. ClassLibraryInitializer.Init
    ScriptingClassPtr allocator = nullptr;           // 27. KavexEngine.Collections.Allocator (optional)
    ScriptingClassPtr deallocateOnJobCompletionAttribute =
        nullptr; // 28. KavexEngine.Collections.DeallocateOnJobCompletionAttribute
    ScriptingClassPtr nativeContainerAttribute = nullptr; // 29. KavexEngine.Collections.NativeContainerAttribute
    ScriptingClassPtr nativeContainerSupportsAtomicWriteAttribute =
        nullptr; // 30. KavexEngine.Collections.NativeContainerSupportsAtomicWriteAttribute
    ScriptingClassPtr nativeContainerSupportsMinMaxWriteRestrictionAttribute =
        nullptr; // 31. KavexEngine.Collections.NativeContainerSupportsMinMaxWriteRestrictionAttribute
    ScriptingClassPtr readOnlyAttribute = nullptr;             // 32. KavexEngine.Collections.ReadOnlyAttribute
    ScriptingClassPtr readWriteAttribute = nullptr;            // 33. KavexEngine.Collections.ReadWriteAttribute
    ScriptingClassPtr writeOnlyAttribute = nullptr;            // 34. KavexEngine.Collections.WriteOnlyAttribute
    ScriptingClassPtr color = nullptr;                         // 35. Color (optional)
    ScriptingClassPtr color32 = nullptr;                       // 36. Color32 (optional)
    ScriptingClassPtr component = nullptr;                     // 37. Component
    ScriptingClassPtr contextMenu = nullptr;                   // 38. ContextMenu
    ScriptingClassPtr coroutine = nullptr;                     // 39. Coroutine
    ScriptingMethodPtr cssNodeMeasureInvoke;                   // 40. Native.CSSNodeMeasureInvoke
    ScriptingMethodPtr sendEvents;                             // 41. CullingGroup.SendEvents
    ScriptingClassPtr customRenderTexture = nullptr;           // 42. CustomRenderTexture (optional)
    ScriptingClassPtr customRenderTextureUpdateZone = nullptr; // 43. CustomRenderTextureUpdateZone (optional)
    ScriptingClassPtr defaultExecutionOrder = nullptr;         // 44. DefaultExecutionOrder (optional)
    ScriptingClassPtr diagnosticSwitch = nullptr;              // 45. DiagnosticSwitch (optional)
    ScriptingMethodPtr appendDiagnosticSwitchToList; // 46. DiagnosticSwitch.AppendDiagnosticSwitchToList (optional)
    ScriptingClassPtr display = nullptr;             // 47. Display (optional)
    ScriptingMethodPtr fireDisplaysUpdated;          // 48. Display.FireDisplaysUpdated
    ScriptingMethodPtr recreateDisplayList;          // 49. Display.RecreateDisplayList
    ScriptingMethodPtr createEnumInfoFromNativeEnum; // 50. EnumInfo.CreateEnumInfoFromNativeEnum (optional)
    ScriptingClassPtr kavexEventBase = nullptr;      // 51. KavexEngine.Events.KavexEventBase (optional)
    ScriptingClassPtr cullingParameters =
        nullptr;                             // 52. KavexEngine.Experimental.Rendering.CullingParameters (optional)
    ScriptingClassPtr cullResults = nullptr; // 53. KavexEngine.Experimental.Rendering.CullResults (optional)
    ScriptingClassPtr drawShadowsSettings =
        nullptr;                              // 54. KavexEngine.Experimental.Rendering.DrawShadowsSettings (optional)
    ScriptingMethodPtr cleanupRenderPipeline; // 55. RenderPipelineManager.CleanupRenderPipeline
    ScriptingMethodPtr doRenderLoop_Internal; // 56. RenderPipelineManager.DoRenderLoop_Internal
    ScriptingClassPtr shadowSplitData = nullptr; // 57. KavexEngine.Experimental.Rendering.ShadowSplitData (optional)
    ScriptingClassPtr visibleLight = nullptr;    // 58. KavexEngine.Experimental.Rendering.VisibleLight (optional)
    ScriptingClassPtr visibleReflectionProbe =
        nullptr; // 59. KavexEngine.Experimental.Rendering.VisibleReflectionProbe (optional)
    ScriptingClassPtr exposedReference = nullptr;               // 60. ExposedReference`1 (optional)
    ScriptingClassPtr failedToLoadScriptObject = nullptr;       // 61. FailedToLoadScriptObject
    ScriptingClassPtr gradient = nullptr;                       // 62. Gradient
    ScriptingClassPtr gradientAlphaKey = nullptr;               // 63. GradientAlphaKey (optional)
    ScriptingClassPtr gradientColorKey = nullptr;               // 64. GradientColorKey (optional)
    ScriptingClassPtr hash128 = nullptr;                        // 65. Hash128 (optional)
    ScriptingClassPtr helpURLAttribute = nullptr;               // 66. HelpURLAttribute (optional)
    ScriptingClassPtr hideInInspector = nullptr;                // 67. HideInInspector (optional)
    ScriptingClassPtr hostData = nullptr;                       // 68. HostData (optional)
    ScriptingClassPtr imageEffectOpaque = nullptr;              // 69. ImageEffectOpaque (optional)
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr;     // 70. ImageEffectTransformsToLDR (optional)
    ScriptingClassPtr iSerializationCallbackReceiver = nullptr; // 71. ISerializationCallbackReceiver
    ScriptingMethodPtr onAfterDeserialize;          // 72. ISerializationCallbackReceiver.OnAfterDeserialize (optional)
    ScriptingMethodPtr onBeforeSerialize;           // 73. ISerializationCallbackReceiver.OnBeforeSerialize (optional)
    ScriptingClassPtr keyframe = nullptr;           // 74. Keyframe
    ScriptingClassPtr layerMask = nullptr;          // 75. LayerMask (optional)
    ScriptingClassPtr lightmapData = nullptr;       // 76. LightmapData (optional)
    ScriptingClassPtr lod = nullptr;                // 77. LOD (optional)
    ScriptingClassPtr matrix4x4 = nullptr;          // 78. Matrix4x4 (optional)
    ScriptingClassPtr monoBehaviour = nullptr;      // 79. MonoBehaviour
    ScriptingMethodPtr connectedCallbackInternal;   // 80. PlayerConnection.ConnectedCallbackInternal
    ScriptingMethodPtr disconnectedCallback;        // 81. PlayerConnection.DisconnectedCallback
    ScriptingMethodPtr messageCallbackInternal;     // 82. PlayerConnection.MessageCallbackInternal
    ScriptingClassPtr networkMessageInfo = nullptr; // 83. NetworkMessageInfo (optional)
    ScriptingClassPtr networkPlayer = nullptr;      // 84. NetworkPlayer (optional)
    ScriptingClassPtr networkViewID = nullptr;      // 85. NetworkViewID (optional)
    ScriptingClassPtr object = nullptr;             // 86. Object
    ScriptingClassPtr plane = nullptr;              // 87. Plane (optional)
    ScriptingClassPtr playable = nullptr;           // 88. KavexEngine.Playables.Playable
    ScriptingClassPtr playableAsset = nullptr;      // 89. KavexEngine.Playables.PlayableAsset
    ScriptingMethodPtr internal_CreatePlayable;     // 90. PlayableAsset.Internal_CreatePlayable
    ScriptingMethodPtr internal_GetPlayableAssetDuration;  // 91. PlayableAsset.Internal_GetPlayableAssetDuration
    ScriptingClassPtr playableBehaviour = nullptr;         // 92. KavexEngine.Playables.PlayableBehaviour
    ScriptingClassPtr playableGraph = nullptr;             // 93. KavexEngine.Playables.PlayableGraph (optional)
    ScriptingClassPtr playableHandle = nullptr;            // 94. KavexEngine.Playables.PlayableHandle (optional)
    ScriptingClassPtr playableOutput = nullptr;            // 95. KavexEngine.Playables.PlayableOutput
    ScriptingClassPtr playableOutputHandle = nullptr;      // 96. KavexEngine.Playables.PlayableOutputHandle (optional)
    ScriptingClassPtr scriptPlayableOutput = nullptr;      // 97. KavexEngine.Playables.ScriptPlayableOutput
    ScriptingClassPtr preferBinarySerialization = nullptr; // 98. PreferBinarySerialization
    ScriptingClassPtr proceduralPropertyDescription = nullptr; // 99. ProceduralPropertyDescription (optional)
    ScriptingClassPtr customSampler = nullptr;                 // 100. KavexEngine.Profiling.CustomSampler (optional)
    ScriptingClassPtr recorder = nullptr;                      // 101. KavexEngine.Profiling.Recorder (optional)
    ScriptingClassPtr sampler = nullptr;                       // 102. KavexEngine.Profiling.Sampler (optional)
    ScriptingClassPtr propertyName = nullptr;                  // 103. PropertyName (optional)
    ScriptingClassPtr quaternion = nullptr;                    // 104. Quaternion (optional)
    ScriptingClassPtr rect = nullptr;                          // 105. Rect (optional)
    ScriptingClassPtr rectOffset = nullptr;                    // 106. RectOffset (optional)
    ScriptingMethodPtr sendReapplyDrivenProperties;            // 107. RectTransform.SendReapplyDrivenProperties
    ScriptingClassPtr commandBuffer = nullptr;                 // 108. KavexEngine.Rendering.CommandBuffer (optional)
    ScriptingClassPtr graphicsDeviceType = nullptr; // 109. KavexEngine.Rendering.GraphicsDeviceType (optional)
    ScriptingClassPtr reflectionProbeBlendInfo =
        nullptr;                                      // 110. KavexEngine.Rendering.ReflectionProbeBlendInfo (optional)
    ScriptingClassPtr sphericalHarmonicsL2 = nullptr; // 111. KavexEngine.Rendering.SphericalHarmonicsL2 (optional)
    ScriptingClassPtr renderTexture = nullptr;        // 112. RenderTexture (optional)
    ScriptingClassPtr resolution = nullptr;           // 113. Resolution (optional)
    ScriptingClassPtr resourceRequest = nullptr;      // 114. ResourceRequest
    ScriptingClassPtr rpc = nullptr;                  // 115. RPC (optional)
    ScriptingClassPtr sceneManager = nullptr;         // 116. KavexEngine.SceneManagement.SceneManager
    ScriptingMethodPtr internal_ActiveSceneChanged;   // 117. SceneManager.Internal_ActiveSceneChanged
    ScriptingMethodPtr internal_SceneLoaded;          // 118. SceneManager.Internal_SceneLoaded
    ScriptingMethodPtr internal_SceneUnloaded;        // 119. SceneManager.Internal_SceneUnloaded
    ScriptingClassPtr scriptableObject = nullptr;     // 120. ScriptableObject
    ScriptingMethodPtr doSendMouseEvents;             // 121. SendMouseEvents.DoSendMouseEvents
    ScriptingMethodPtr setMouseMoved;                 // 122. SendMouseEvents.SetMouseMoved
    ScriptingClassPtr formerlySerializedAsAttribute =
        nullptr;                                // 123. KavexEngine.Serialization.FormerlySerializedAsAttribute
    ScriptingClassPtr serializeField = nullptr; // 124. SerializeField
    ScriptingClassPtr serializePrivateVariables = nullptr; // 125. SerializePrivateVariables
    ScriptingClassPtr setupCoroutine = nullptr;            // 126. SetupCoroutine
    ScriptingMethodPtr invokeMember;                       // 127. SetupCoroutine.InvokeMember
    ScriptingMethodPtr invokeMoveNext;                     // 128. SetupCoroutine.InvokeMoveNext
    ScriptingMethodPtr extractStackTrace;                  // 129. StackTraceUtility.ExtractStackTrace
    ScriptingMethodPtr postprocessStacktrace;              // 130. StackTraceUtility.PostprocessStacktrace
    ScriptingMethodPtr extractStringFromExceptionInternal; // 131. StackTraceUtility.ExtractStringFromExceptionInternal
    ScriptingMethodPtr setProjectFolder;                   // 132. StackTraceUtility.SetProjectFolder
    ScriptingClassPtr texture = nullptr;                   // 133. Texture (optional)
    ScriptingClassPtr trackedReference = nullptr;          // 134. TrackedReference (optional)
    ScriptingMethodPtr requestAtlas;                       // 135. SpriteAtlasManager.RequestAtlas
    ScriptingClassPtr kavexException = nullptr;            // 136. KavexException
    ScriptingMethodPtr executeTasks;                       // 137. KavexSynchronizationContext.ExecuteTasks
    ScriptingMethodPtr
        initializeSynchronizationContext;           // 138. KavexSynchronizationContext.InitializeSynchronizationContext
    ScriptingClassPtr vector2 = nullptr;            // 139. Vector2 (optional)
    ScriptingClassPtr vector3 = nullptr;            // 140. Vector3 (optional)
    ScriptingClassPtr vector4 = nullptr;            // 141. Vector4 (optional)
    ScriptingClassPtr waitForEndOfFrame = nullptr;  // 142. WaitForEndOfFrame
    ScriptingClassPtr waitForFixedUpdate = nullptr; // 143. WaitForFixedUpdate
    ScriptingClassPtr waitForSeconds = nullptr;     // 144. WaitForSeconds
    ScriptingMethodPtr
        dictationRecognizer_InvokeCompletedEvent; // 145. DictationRecognizer.DictationRecognizer_InvokeCompletedEvent
    ScriptingMethodPtr
        dictationRecognizer_InvokeErrorEvent; // 146. DictationRecognizer.DictationRecognizer_InvokeErrorEvent
    ScriptingMethodPtr
        dictationRecognizer_InvokeHypothesisGeneratedEvent; // 147.
                                                            // DictationRecognizer.DictationRecognizer_InvokeHypothesisGeneratedEvent
    ScriptingMethodPtr
        dictationRecognizer_InvokeResultGeneratedEvent; // 148.
                                                        // DictationRecognizer.DictationRecognizer_InvokeResultGeneratedEvent
    ScriptingMethodPtr
        phraseRecognitionSystem_InvokeErrorEvent; // 149.
                                                  // PhraseRecognitionSystem.PhraseRecognitionSystem_InvokeErrorEvent
    ScriptingMethodPtr
        phraseRecognitionSystem_InvokeStatusChangedEvent; // 150.
                                                          // PhraseRecognitionSystem.PhraseRecognitionSystem_InvokeStatusChangedEvent
    ScriptingMethodPtr invokePhraseRecognizedEvent; // 151. PhraseRecognizer.InvokePhraseRecognizedEvent
    ScriptingMethodPtr marshalSemanticMeaning;      // 152. PhraseRecognizer.MarshalSemanticMeaning
    ScriptingClassPtr yieldInstruction = nullptr;   // 153. YieldInstruction (optional)
};

extern const char* const kCoreModuleAssembly;       // "KavexEngine.CoreModule.dll"
extern const char* const kSceneManagementNamespace; // "KavexEngine.SceneManagement"

// The table's 153 look-ups, in order.
extern const ScriptingClassTableEntry<CoreScriptingClasses> kCoreScriptingClassEntries[];
extern const size_t kCoreScriptingClassEntryCount;

// The record, built on first use once the assemblies can be asked.
const CoreScriptingClasses& GetCoreScriptingClasses();
const CoreScriptingClasses* GetCoreScriptingClassesPtr();
// Empties the record and looks every entry up again.
void InitializeCoreScriptingClasses();
// Drops the core table (the next request looks it up again); the assembly
// loads do this through the module clears.
void ClearCoreScriptingClasses();
