using System.Collections;
using KavexEngine;

namespace KavexNativeTests
{
    // Records every lifecycle and update call it receives.
    public class LifecycleRecorder : MonoBehaviour
    {
        // Set by the field initializer, so a test sees that the engine ran
        // the constructor when it made the instance.
        public int initialisedByConstructor = 42;

        void Awake()
        {
            CallLog.Add(this, "Awake");
        }

        void OnEnable()
        {
            CallLog.Add(this, "OnEnable");
        }

        void Start()
        {
            CallLog.Add(this, "Start");
        }

        void Update()
        {
            CallLog.Add(this, "Update");
        }

        void LateUpdate()
        {
            CallLog.Add(this, "LateUpdate");
        }

        void FixedUpdate()
        {
            CallLog.Add(this, "FixedUpdate");
        }

        void OnDisable()
        {
            CallLog.Add(this, "OnDisable");
        }

        void OnDestroy()
        {
            CallLog.Add(this, "OnDestroy");
        }
    }

    // Both start methods: the delayed start calls "Main" before "Start".
    public class MainAndStartRecorder : MonoBehaviour
    {
        void Main()
        {
            CallLog.Add(this, "Main");
        }

        void Start()
        {
            CallLog.Add(this, "Start");
        }

        void FixedUpdate()
        {
            CallLog.Add(this, "FixedUpdate");
        }
    }

    // A "Start" that is a coroutine: it resumes after the next frame's Update.
    public class CoroutineStartRecorder : MonoBehaviour
    {
        IEnumerator Start()
        {
            CallLog.Add(this, "Start");
            yield return null;
            CallLog.Add(this, "Start resumed");
        }
    }

    // Records its constructor, which the engine runs when it makes the
    // managed instance.
    public class ConstructorRecorder : MonoBehaviour
    {
        public ConstructorRecorder()
        {
            CallLog.Add(this, "ctor");
        }
    }

    // A script object without a game object.
    public class RecordingScriptableObject : ScriptableObject
    {
        void Awake()
        {
            CallLog.Add(this, "Awake");
        }

        void OnEnable()
        {
            CallLog.Add(this, "OnEnable");
        }

        void OnDisable()
        {
            CallLog.Add(this, "OnDisable");
        }

        void OnDestroy()
        {
            CallLog.Add(this, "OnDestroy");
        }
    }
}

namespace KavexNativeTests
{
    // An "Awake" that throws: the engine logs it and disables the behaviour.
    // Every Update throws after recording itself.
    public class ThrowingUpdateRecorder : MonoBehaviour
    {
        void Update()
        {
            CallLog.Add(this, "Update");
            throw new System.InvalidOperationException("update failed");
        }
    }

    public class ThrowingAwakeRecorder : MonoBehaviour
    {
        void Awake()
        {
            CallLog.Add(this, "Awake");
            throw new System.InvalidOperationException("awake failed");
        }

        void OnEnable()
        {
            CallLog.Add(this, "OnEnable");
        }

        void Update()
        {
            CallLog.Add(this, "Update");
        }
    }

    // Only a late update: the behaviour joins the late-update list alone.
    public class LateOnlyRecorder : MonoBehaviour
    {
        void LateUpdate()
        {
            CallLog.Add(this, "LateUpdate");
        }
    }
}
