using System.Collections;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // The base of every script component. The engine runs the constructor
    // when it creates the managed instance (also on the loading thread); its
    // internal call does nothing and makes no thread check.
    //
    // Each overload that has an internal call of its own name is the extern
    // one; the others are managed and forward to a differently named call,
    // because the engine registers one native function per name.
    public partial class MonoBehaviour : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);

        public void CancelInvoke()
        {
            Internal_CancelInvokeAll();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelInvoke(string methodName);

        public bool IsInvoking()
        {
            return Internal_IsInvokingAll();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsInvoking(string methodName);

        public Coroutine StartCoroutine(string methodName)
        {
            return StartCoroutine(methodName, null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);

        public Coroutine StartCoroutine(IEnumerator routine)
        {
            return StartCoroutine_Auto_Internal(routine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);

        public void StopCoroutine(IEnumerator routine)
        {
            StopCoroutineViaEnumerator_Auto(routine);
        }

        public void StopCoroutine(Coroutine routine)
        {
            StopCoroutine_Auto(routine);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllCoroutines();

        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        // The script's full class name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern string GetScriptClassName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Coroutine StartCoroutine_Auto_Internal(IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void StopCoroutineViaEnumerator_Auto(IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void StopCoroutine_Auto(Coroutine routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_CancelInvokeAll();

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_IsInvokingAll();
    }
}
