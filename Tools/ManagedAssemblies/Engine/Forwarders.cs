using System.Runtime.CompilerServices;
using KavexEngine;

// The main engine assembly holds no classes of its own: it forwards every
// public class of the modules, so that a script assembly compiled against
// it runs, and so that the engine finds these classes in it by name (the
// exception it raises into scripts is looked up in this assembly alone).
// Every public class of a module is listed here; the layout check of the
// build refuses a module class that is not.

// KavexEngine.PhysicsModule, KavexEngine.Physics2DModule
[assembly: TypeForwardedTo(typeof(Collision))]
[assembly: TypeForwardedTo(typeof(Collision2D))]

// KavexEngine.CoreModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Object))]
[assembly: TypeForwardedTo(typeof(Component))]
[assembly: TypeForwardedTo(typeof(Behaviour))]
[assembly: TypeForwardedTo(typeof(GameObject))]
[assembly: TypeForwardedTo(typeof(SendMessageOptions))]
[assembly: TypeForwardedTo(typeof(Transform))]
[assembly: TypeForwardedTo(typeof(MonoBehaviour))]
[assembly: TypeForwardedTo(typeof(HideFlags))]
[assembly: TypeForwardedTo(typeof(PrimitiveType))]
[assembly: TypeForwardedTo(typeof(ScriptableObject))]
[assembly: TypeForwardedTo(typeof(TextAsset))]
[assembly: TypeForwardedTo(typeof(EnumInfo))]
[assembly: TypeForwardedTo(typeof(YieldInstruction))]
[assembly: TypeForwardedTo(typeof(Coroutine))]
[assembly: TypeForwardedTo(typeof(WaitForSeconds))]
[assembly: TypeForwardedTo(typeof(WaitForEndOfFrame))]
[assembly: TypeForwardedTo(typeof(WaitForFixedUpdate))]
[assembly: TypeForwardedTo(typeof(CustomYieldInstruction))]
[assembly: TypeForwardedTo(typeof(AsyncOperation))]
[assembly: TypeForwardedTo(typeof(RenderTexture))]
[assembly: TypeForwardedTo(typeof(BitStream))]
[assembly: TypeForwardedTo(typeof(NetworkMessageInfo))]
[assembly: TypeForwardedTo(typeof(RPC))]
[assembly: TypeForwardedTo(typeof(SerializeField))]
[assembly: TypeForwardedTo(typeof(SerializePrivateVariables))]
[assembly: TypeForwardedTo(typeof(ISerializationCallbackReceiver))]
[assembly: TypeForwardedTo(typeof(DisallowMultipleComponent))]
[assembly: TypeForwardedTo(typeof(RequireComponent))]
[assembly: TypeForwardedTo(typeof(DefaultExecutionOrder))]
[assembly: TypeForwardedTo(typeof(ExecuteInEditMode))]
[assembly: TypeForwardedTo(typeof(RuntimeInitializeLoadType))]
[assembly: TypeForwardedTo(typeof(RuntimeInitializeOnLoadMethodAttribute))]
[assembly: TypeForwardedTo(typeof(ImageEffectOpaque))]
[assembly: TypeForwardedTo(typeof(ImageEffectTransformsToLDR))]
[assembly: TypeForwardedTo(typeof(LogType))]
[assembly: TypeForwardedTo(typeof(Debug))]
[assembly: TypeForwardedTo(typeof(Input))]
[assembly: TypeForwardedTo(typeof(KavexException))]
[assembly: TypeForwardedTo(typeof(Mesh))]
[assembly: TypeForwardedTo(typeof(Material))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SceneManagement.Scene))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SceneManagement.LoadSceneMode))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SceneManagement.SceneManager))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SceneManagement.SceneUtility))]
[assembly: TypeForwardedTo(typeof(Vector2))]
[assembly: TypeForwardedTo(typeof(Vector3))]
[assembly: TypeForwardedTo(typeof(Vector4))]
[assembly: TypeForwardedTo(typeof(Quaternion))]
[assembly: TypeForwardedTo(typeof(Color))]
[assembly: TypeForwardedTo(typeof(Color32))]
[assembly: TypeForwardedTo(typeof(Rect))]
[assembly: TypeForwardedTo(typeof(Bounds))]
[assembly: TypeForwardedTo(typeof(Matrix4x4))]
[assembly: TypeForwardedTo(typeof(LayerMask))]
[assembly: TypeForwardedTo(typeof(PropertyName))]
[assembly: TypeForwardedTo(typeof(Keyframe))]
[assembly: TypeForwardedTo(typeof(Mathf))]
[assembly: TypeForwardedTo(typeof(Ray))]
[assembly: TypeForwardedTo(typeof(WrapMode))]
[assembly: TypeForwardedTo(typeof(AnimationCurve))]
[assembly: TypeForwardedTo(typeof(Gradient))]
[assembly: TypeForwardedTo(typeof(RectOffset))]
[assembly: TypeForwardedTo(typeof(WebCamDevice))]
// KavexEngine.CoreModule: Random, gradients' keys, colour parsing, lines
[assembly: TypeForwardedTo(typeof(KavexEngine.Random))]
[assembly: TypeForwardedTo(typeof(GradientColorKey))]
[assembly: TypeForwardedTo(typeof(GradientAlphaKey))]
[assembly: TypeForwardedTo(typeof(GradientMode))]
[assembly: TypeForwardedTo(typeof(ColorUtility))]
[assembly: TypeForwardedTo(typeof(LineUtility))]

// KavexEngine.IMGUIModule
[assembly: TypeForwardedTo(typeof(GUIStyle))]

// KavexEngine.AnimationModule
[assembly: TypeForwardedTo(typeof(StateMachineBehaviour))]
[assembly: TypeForwardedTo(typeof(SharedBetweenAnimatorsAttribute))]

// KavexEngine.JSONSerializeModule
[assembly: TypeForwardedTo(typeof(JsonUtility))]

// KavexEngine.CoreModule: the texture classes scripts receive
[assembly: TypeForwardedTo(typeof(Texture))]
[assembly: TypeForwardedTo(typeof(Texture2D))]

// KavexEngine.GameCenterModule
[assembly: TypeForwardedTo(typeof(KavexEngine.SocialPlatforms.GameCenter.GameCenterPlatform))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SocialPlatforms.GameCenter.GcLeaderboard))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SocialPlatforms.GameCenter.GcUserProfileData))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SocialPlatforms.GameCenter.GcAchievementDescriptionData))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SocialPlatforms.GameCenter.GcAchievementData))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SocialPlatforms.GameCenter.GcScoreData))]
// The input group's classes and records.
[assembly: TypeForwardedTo(typeof(AccelerationEvent))]
[assembly: TypeForwardedTo(typeof(Touch))]
[assembly: TypeForwardedTo(typeof(LocationInfo))]
[assembly: TypeForwardedTo(typeof(LocationServiceStatus))]
[assembly: TypeForwardedTo(typeof(Gyroscope))]
[assembly: TypeForwardedTo(typeof(Compass))]
[assembly: TypeForwardedTo(typeof(LocationService))]
[assembly: TypeForwardedTo(typeof(KavexEngineInternal.Input.InputEventData))]
[assembly: TypeForwardedTo(typeof(KavexEngineInternal.Input.NativeInputSystem))]

// The classes of the script class tables (CoreScriptingClasses and the
// modules' tables).
// KavexEngine.CoreModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Application))]
[assembly: TypeForwardedTo(typeof(KavexEngine.AssemblyIsEditorAssembly))]
[assembly: TypeForwardedTo(typeof(KavexEngine.AssetBundleCreateRequest))]
[assembly: TypeForwardedTo(typeof(KavexEngine.AssetBundleRequest))]
[assembly: TypeForwardedTo(typeof(KavexEngine.CSSLayout.Native))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Camera))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Collections.DeallocateOnJobCompletionAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Collections.NativeContainerAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Collections.NativeContainerSupportsAtomicWriteAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Collections.NativeContainerSupportsMinMaxWriteRestrictionAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Collections.ReadOnlyAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Collections.ReadWriteAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Collections.WriteOnlyAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.ContextMenu))]
[assembly: TypeForwardedTo(typeof(KavexEngine.CullingGroup))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Display))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Experimental.Rendering.RenderPipelineManager))]
[assembly: TypeForwardedTo(typeof(KavexEngine.FailedToLoadScriptObject))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Networking.PlayerConnection.PlayerConnection))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Playables.Playable))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Playables.PlayableAsset))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Playables.PlayableBehaviour))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Playables.PlayableOutput))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Playables.ScriptPlayableOutput))]
[assembly: TypeForwardedTo(typeof(KavexEngine.PreferBinarySerialization))]
[assembly: TypeForwardedTo(typeof(KavexEngine.RectTransform))]
[assembly: TypeForwardedTo(typeof(KavexEngine.ResourceRequest))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SendMouseEvents))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Serialization.FormerlySerializedAsAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.U2D.SpriteAtlasManager))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Windows.Speech.DictationRecognizer))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Windows.Speech.PhraseRecognitionSystem))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Windows.Speech.PhraseRecognizer))]
// KavexEngine.AIModule
[assembly: TypeForwardedTo(typeof(KavexEngine.AI.NavMesh))]
// KavexEngine.AnimationModule
[assembly: TypeForwardedTo(typeof(KavexEngine.AnimationEvent))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Animations.AnimationClipPlayable))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Animations.AnimationLayerMixerPlayable))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Animations.AnimationMixerPlayable))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Animations.AnimationOffsetPlayable))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Animations.AnimationPlayableOutput))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Animations.AnimatorControllerPlayable))]
[assembly: TypeForwardedTo(typeof(KavexEngine.AnimatorStateInfo))]
[assembly: TypeForwardedTo(typeof(KavexEngine.AnimatorTransitionInfo))]
[assembly: TypeForwardedTo(typeof(KavexEngine.HumanBone))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SkeletonBone))]
// KavexEngine.AudioModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Audio.AudioClipPlayable))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Audio.AudioMixerPlayable))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Audio.AudioPlayableOutput))]
[assembly: TypeForwardedTo(typeof(KavexEngine.AudioClip))]
[assembly: TypeForwardedTo(typeof(KavexEngine.AudioSettings))]
// KavexEngine.DirectorModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Playables.PlayableDirector))]
// KavexEngine.IMGUIModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Event))]
[assembly: TypeForwardedTo(typeof(KavexEngine.GUI))]
[assembly: TypeForwardedTo(typeof(KavexEngine.GUISkin))]
[assembly: TypeForwardedTo(typeof(KavexEngine.GUITargetAttribute))]
[assembly: TypeForwardedTo(typeof(KavexEngine.GUIUtility))]
[assembly: TypeForwardedTo(typeof(KavexEngine.SliderState))]
// KavexEngine.InputModule
// KavexEngine.KavexConnectModule
[assembly: TypeForwardedTo(typeof(KavexEngine.RemoteSettings))]
// KavexEngine.KavexWebRequestModule
[assembly: TypeForwardedTo(typeof(KavexEngineInternal.WebRequestUtils))]
// KavexEngine.ParticlesLegacyModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Particle))]
// KavexEngine.TerrainModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Terrain))]
[assembly: TypeForwardedTo(typeof(KavexEngine.TerrainData))]
// KavexEngine.TextRenderingModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Font))]
// KavexEngine.UIModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Canvas))]
// KavexEngine.VRModule
[assembly: TypeForwardedTo(typeof(KavexEngine.VR.InputTracking))]
// KavexEngine.VideoModule
[assembly: TypeForwardedTo(typeof(KavexEngine.Video.VideoPlayer))]

// Application, resources, preferences, boot configuration and splash screen.
[assembly: TypeForwardedTo(typeof(WeakListenerBindings))]
[assembly: TypeForwardedTo(typeof(RuntimePlatform))]
[assembly: TypeForwardedTo(typeof(SystemLanguage))]
[assembly: TypeForwardedTo(typeof(ThreadPriority))]
[assembly: TypeForwardedTo(typeof(StackTraceLogType))]
[assembly: TypeForwardedTo(typeof(NetworkReachability))]
[assembly: TypeForwardedTo(typeof(UserAuthorization))]
[assembly: TypeForwardedTo(typeof(ApplicationInstallMode))]
[assembly: TypeForwardedTo(typeof(ApplicationSandboxType))]
[assembly: TypeForwardedTo(typeof(Resources))]
[assembly: TypeForwardedTo(typeof(RuntimeUndo))]
[assembly: TypeForwardedTo(typeof(PlayerPrefs))]
[assembly: TypeForwardedTo(typeof(PlayerPrefsException))]
[assembly: TypeForwardedTo(typeof(BootConfigData))]
[assembly: TypeForwardedTo(typeof(KavexEngine.Rendering.SplashScreen))]
// SystemInfo and the enums it answers with.
[assembly: TypeForwardedTo(typeof(SystemInfo))]
[assembly: TypeForwardedTo(typeof(BatteryStatus))]
[assembly: TypeForwardedTo(typeof(OperatingSystemFamily))]
[assembly: TypeForwardedTo(typeof(DeviceType))]
[assembly: TypeForwardedTo(typeof(NPOTSupport))]
[assembly: TypeForwardedTo(typeof(CopyTextureSupport))]
[assembly: TypeForwardedTo(typeof(GraphicsDeviceType))]
[assembly: TypeForwardedTo(typeof(TextureFormat))]
[assembly: TypeForwardedTo(typeof(RenderTextureFormat))]
// The safety handles, names as ids, hashes, the log writer and raw memory.
[assembly: TypeForwardedTo(typeof(AtomicSafetyHandle))]
[assembly: TypeForwardedTo(typeof(PropertyNameUtils))]
[assembly: TypeForwardedTo(typeof(Hash128))]
[assembly: TypeForwardedTo(typeof(KavexEventQueueSystem))]
[assembly: TypeForwardedTo(typeof(Allocator))]
[assembly: TypeForwardedTo(typeof(UnsafeUtility))]
[assembly: TypeForwardedTo(typeof(KavexLogWriter))]
// The rect transform and its driven properties.
[assembly: TypeForwardedTo(typeof(DrivenTransformProperties))]
[assembly: TypeForwardedTo(typeof(DrivenRectTransformTracker))]
// KavexEngine.CoreModule: the clocks, the cursor, the displays, the screen and
// the quality levels
[assembly: TypeForwardedTo(typeof(Time))]
[assembly: TypeForwardedTo(typeof(CrashReport))]
[assembly: TypeForwardedTo(typeof(CursorMode))]
[assembly: TypeForwardedTo(typeof(CursorLockMode))]
[assembly: TypeForwardedTo(typeof(Cursor))]
[assembly: TypeForwardedTo(typeof(RenderBuffer))]
[assembly: TypeForwardedTo(typeof(Resolution))]
[assembly: TypeForwardedTo(typeof(ScreenOrientation))]
[assembly: TypeForwardedTo(typeof(Screen))]
// KavexEngine.CoreModule: asset bundles, operations and caching
[assembly: TypeForwardedTo(typeof(AssetBundle))]
[assembly: TypeForwardedTo(typeof(AssetBundleManifest))]
[assembly: TypeForwardedTo(typeof(Cache))]
[assembly: TypeForwardedTo(typeof(CacheIndex))]
[assembly: TypeForwardedTo(typeof(Caching))]
