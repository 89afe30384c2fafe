using System;

// The classes and the call-backs that the engine's core script class table
// looks up by name (CoreScriptingClasses) and that no binding group declares:
// attributes it tests for, request classes it creates, and the static
// methods it calls back. Each class is partial, so the classes that bindings
// fill in elsewhere take these members along.

namespace KavexEngine
{
    // Marks an assembly as editor code; the player loads none.
    [AttributeUsage(AttributeTargets.Assembly)]
    public partial class AssemblyIsEditorAssembly : Attribute
    {
    }

    // Puts a method in the component's context menu (an editor feature the
    // player only recognises).
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = true)]
    public sealed partial class ContextMenu : Attribute
    {
        public readonly string menuItem;

        public ContextMenu(string itemName)
        {
            menuItem = itemName;
        }
    }

    // Asks that the assets of the class be stored in binary form.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed partial class PreferBinarySerialization : Attribute
    {
    }

    // The object the engine puts in place of a script it could not load.
    public partial class FailedToLoadScriptObject : Object
    {
    }

    // The script sides of the asynchronous loads.
    public partial class ResourceRequest : AsyncOperation
    {
    }

    public partial class AssetBundleCreateRequest : AsyncOperation
    {
    }

    public partial class AssetBundleRequest : AsyncOperation
    {
    }

    public partial class Application
    {
        // The system asks the player to free memory.
        static void CallLowMemory()
        {
        }

        // Before each frame is rendered.
        static void InvokeOnBeforeRender()
        {
        }
    }

    static partial class AttributeHelperEngine
    {
        // Whether the class is editor code; the player has none.
        static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }
    }

    public partial class Camera : Behaviour
    {
        static void FireOnPreCull(Camera cam)
        {
        }

        static void FireOnPreRender(Camera cam)
        {
        }

        static void FireOnPostRender(Camera cam)
        {
        }
    }

    public partial class CullingGroup
    {
        // Delivers `count` visibility events read from `eventsPtr`.
        static void SendEvents(CullingGroup cullingGroup, IntPtr eventsPtr, int count)
        {
        }
    }

    public partial class Display
    {
        static void FireDisplaysUpdated()
        {
        }
    }

    public partial class RectTransform : Transform
    {
        static void SendReapplyDrivenProperties(RectTransform driven)
        {
        }
    }

    public partial class SendMouseEvents
    {
        static void SetMouseMoved()
        {
        }

        static void DoSendMouseEvents(int skipRTCameras)
        {
        }
    }
}

namespace KavexEngine.Collections
{
    // The attributes of native containers and their fields, which the
    // job system reads.
    [AttributeUsage(AttributeTargets.Struct)]
    public sealed partial class NativeContainerAttribute : Attribute
    {
    }

    [AttributeUsage(AttributeTargets.Struct)]
    public sealed partial class NativeContainerSupportsAtomicWriteAttribute : Attribute
    {
    }

    [AttributeUsage(AttributeTargets.Struct)]
    public sealed partial class NativeContainerSupportsMinMaxWriteRestrictionAttribute : Attribute
    {
    }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed partial class DeallocateOnJobCompletionAttribute : Attribute
    {
    }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed partial class ReadOnlyAttribute : Attribute
    {
    }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed partial class ReadWriteAttribute : Attribute
    {
    }

    [AttributeUsage(AttributeTargets.Field)]
    public sealed partial class WriteOnlyAttribute : Attribute
    {
    }
}

namespace KavexEngine.CSSLayout
{
    public static partial class Native
    {
        // Asks the node's measure function for its size; the result goes to
        // `returnValueAddress`.
        static void CSSNodeMeasureInvoke(IntPtr node, float width, int widthMode, float height, int heightMode,
                                         IntPtr returnValueAddress)
        {
        }
    }
}

namespace KavexEngine.Experimental.Rendering
{
    public static partial class RenderPipelineManager
    {
        static void CleanupRenderPipeline()
        {
        }

        static void DoRenderLoop_Internal(object pipe, Camera[] cameras, IntPtr loopWrapper)
        {
        }
    }
}

namespace KavexEngine.Networking.PlayerConnection
{
    public partial class PlayerConnection
    {
        static void MessageCallbackInternal(IntPtr data, ulong size, ulong guid, string messageId)
        {
        }

        static void ConnectedCallbackInternal(int playerId)
        {
        }

        static void DisconnectedCallback(int playerId)
        {
        }
    }
}

namespace KavexEngine.Playables
{
    public partial struct Playable
    {
    }

    public partial struct PlayableOutput
    {
    }

    public partial struct ScriptPlayableOutput
    {
    }

    public abstract partial class PlayableBehaviour
    {
    }

    public abstract partial class PlayableAsset : ScriptableObject
    {
        static void Internal_CreatePlayable(PlayableAsset asset, IntPtr graph, IntPtr go, IntPtr handle)
        {
        }

        static void Internal_GetPlayableAssetDuration(PlayableAsset asset, IntPtr ptrToDouble)
        {
        }
    }
}

namespace KavexEngine.Serialization
{
    // The field was stored under another name before.
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true)]
    public partial class FormerlySerializedAsAttribute : Attribute
    {
        string m_oldName;

        public FormerlySerializedAsAttribute(string oldName)
        {
            m_oldName = oldName;
        }

        public string oldName
        {
            get { return m_oldName; }
        }
    }
}

namespace KavexEngine.U2D
{
    public partial class SpriteAtlasManager
    {
        // Asks the script for the atlas of `tag`; false when no one answers.
        static bool RequestAtlas(string tag)
        {
            return false;
        }
    }
}

namespace KavexEngine.Windows.Speech
{
    public partial class DictationRecognizer
    {
        void DictationRecognizer_InvokeHypothesisGeneratedEvent(string keyword)
        {
        }

        void DictationRecognizer_InvokeResultGeneratedEvent(string keyword, int confidence)
        {
        }

        void DictationRecognizer_InvokeCompletedEvent(int cause)
        {
        }

        void DictationRecognizer_InvokeErrorEvent(string error, int hresult)
        {
        }
    }

    public static partial class PhraseRecognitionSystem
    {
        static void PhraseRecognitionSystem_InvokeErrorEvent(int errorCode)
        {
        }

        static void PhraseRecognitionSystem_InvokeStatusChangedEvent(int status)
        {
        }
    }

    public abstract partial class PhraseRecognizer
    {
        void InvokePhraseRecognizedEvent(string text, int confidence, string[] semanticMeanings, long phraseStartFileTime,
                                         long phraseDurationFileTime)
        {
        }

        static string[] MarshalSemanticMeaning(IntPtr keys, IntPtr values, IntPtr valueSizes, int valueCount)
        {
            return null;
        }
    }
}
