using System.Collections;
using KavexEngine;

namespace KavexNativeTests
{
    // Method tables of script caches: callbacks and messages that pass their
    // checks, and ones that break them (each reported once when the class's
    // cache is made). None of these methods is called by the tests.

    public class CacheCallbacks : MonoBehaviour
    {
        void Update() { }
        void LateUpdate() { }
        static void FixedUpdate() { }
        void Start() { }
        IEnumerator Main() { yield break; }
        void OnRenderImage(RenderTexture source, RenderTexture destination) { }
        void OnAudioFilterRead(float[] data, int channels) { }
        void OnTransformParentChanged() { }
        void OnApplicationFocus(bool focus) { }
        void OnJointBreak(float force) { }
        void OnParticleCollision(GameObject other) { }
        void OnControllerColliderHit(CacheCallbacks anything) { }
        void OnApplicationPause(object anything) { }
    }

    public class CacheCoroutineStart : MonoBehaviour
    {
        IEnumerator Start() { yield break; }
    }

    public class CacheRejected : MonoBehaviour
    {
        void Update(int value) { }
        IEnumerator LateUpdate() { yield break; }
        void OnRenderImage(RenderTexture source) { }
        void OnAudioFilterRead(int[] data, int channels) { }
        void OnTransformParentChanged(int value) { }
        void OnApplicationFocus(bool a, bool b) { }
        void OnApplicationPause(string text) { }
        void OnParticleCollision(Transform other) { }
    }

    public class CacheDeprecated : MonoBehaviour
    {
        void OnLevelWasLoaded(int level) { }
    }

    public class CacheNetwork : MonoBehaviour
    {
        void OnSerializeNetworkView(BitStream stream) { }
        void OnNetworkInstantiate(NetworkMessageInfo info) { }

        [RPC]
        void Ping() { }

        [RPC]
        void Pong(int value) { }

        void NotRemote() { }
    }

    public class CacheNetworkRejected : MonoBehaviour
    {
        void OnSerializeNetworkView(BitStream stream, int wrong) { }
        void OnNetworkInstantiate(BitStream wrong) { }
    }

    public class CacheScriptable : ScriptableObject
    {
        void OnEnable() { }
        void Update() { }
    }

    [DefaultExecutionOrder(7)]
    public abstract class CacheAbstractOrdered : MonoBehaviour
    {
        void Update() { }
    }

    public class CacheOuter
    {
        public class Middle
        {
            public class Inner : MonoBehaviour
            {
            }
        }
    }
}

// Outside any namespace: its identifier has an empty namespace part.
public class CacheWithoutNamespace : KavexEngine.MonoBehaviour
{
    void Update() { }
}
