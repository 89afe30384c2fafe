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
