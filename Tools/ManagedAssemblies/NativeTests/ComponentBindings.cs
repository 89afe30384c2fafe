using System;
using System.Collections;
using System.Collections.Generic;
using KavexEngine;

namespace KavexNativeTests
{
    // A script the component tables add to their game objects.
    public class ScriptProbe : MonoBehaviour
    {
        void Ping()
        {
        }

        public IEnumerator Endless()
        {
            while (true)
                yield return null;
        }

        public IEnumerator DoneAtOnce()
        {
            yield break;
        }
    }

    // Component's, Behaviour's and MonoBehaviour's calls as scripts make
    // them.
    public static class ComponentBindingCases
    {
        const string MainThreadTail = " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

        public static string Run()
        {
            BindingTable t = new BindingTable();
            GameObject holder = new GameObject("Holder");
            ScriptProbe probe = holder.AddComponent<ScriptProbe>();
            ScriptProbe unbound = new ScriptProbe();
            GameObject gone = new GameObject("Gone");
            ScriptProbe goneProbe = gone.AddComponent<ScriptProbe>();
            KavexEngine.Object.DestroyImmediate(gone);
            try
            {
                // Component: its game object, transform and siblings.
                t.Expect("transform", "Holder", () => probe.transform);
                t.Expect("gameObject", "Holder", () => probe.gameObject);
                t.Expect("GetComponent<T>", "Holder", () => probe.GetComponent<Transform>());
                t.Expect("GetComponent(Type) of none", "null", () => probe.GetComponent(typeof(QueryOther)));
                t.Expect("GetComponent(string)", "Holder", () => probe.GetComponent("Transform"));
                t.Expect("GetComponents into an empty list", "[Holder, Holder]", () => { List<Component> list = new List<Component>(); probe.GetComponents(typeof(Component), list); return list; });
                t.Expect("GetComponents into a longer list", "[Holder]", () => { List<Transform> list = new List<Transform>(8); list.Add(null); list.Add(null); probe.GetComponents<Transform>(list); return list; });
                t.Expect("GetComponentInParent", "Holder", () => probe.GetComponentInParent(typeof(ScriptProbe)));
                t.Expect("SendMessage", "done", () => probe.SendMessage("Ping"));
                t.Expect("BroadcastMessage", "done", () => probe.BroadcastMessage("Ping", null, SendMessageOptions.DontRequireReceiver));

                // Behaviour: the enabled flag and the running state.
                t.Expect("enabled", "true", () => probe.enabled);
                t.Expect("disabled", "false false", () => { probe.enabled = false; return BindingTable.Describe(probe.enabled) + " " + BindingTable.Describe(probe.isActiveAndEnabled); });
                t.Expect("enabled by byte 2", "true true", () => { probe.enabled = BindingTable.BoolOfByteTwo(); return BindingTable.Describe(probe.enabled) + " " + BindingTable.Describe(probe.isActiveAndEnabled); });
                t.Expect("on an inactive game object", "true false", () => { holder.SetActive(false); bool running = probe.isActiveAndEnabled; bool enabled = probe.enabled; holder.SetActive(true); return BindingTable.Describe(enabled) + " " + BindingTable.Describe(running); });

                // MonoBehaviour: flags, names, delayed invocation, coroutines.
                t.Expect("useGUILayout", "true false", () => { bool first = probe.useGUILayout; probe.useGUILayout = false; return BindingTable.Describe(first) + " " + BindingTable.Describe(probe.useGUILayout); });
                t.Expect("GetScriptClassName", "ScriptProbe", () => BindingTable.CallHidden(typeof(MonoBehaviour), "GetScriptClassName", probe));
                t.Expect("Invoke", "true true", () => { probe.Invoke("Ping", 5); return BindingTable.Describe(probe.IsInvoking("Ping")) + " " + BindingTable.Describe(probe.IsInvoking()); });
                t.Expect("CancelInvoke by name", "false false", () => { probe.CancelInvoke("Ping"); return BindingTable.Describe(probe.IsInvoking("Ping")) + " " + BindingTable.Describe(probe.IsInvoking()); });
                t.Expect("CancelInvoke of all", "false", () => { probe.InvokeRepeating("Ping", 1, 0); probe.CancelInvoke(); return probe.IsInvoking(); });
                t.Expect("InvokeRepeating of a negative rate", "KavexException: Invoke repeat rate has to be larger than 0.00001F)", () => probe.InvokeRepeating("Ping", 1, -1));
                t.Expect("StartCoroutine", "true", () => probe.StartCoroutine(probe.Endless()) != null);
                t.Expect("StopCoroutine by name", "done", () => probe.StopCoroutine("Endless"));
                t.Expect("StopAllCoroutines", "done", () => probe.StopAllCoroutines());
                t.Expect("StartCoroutine that is done at once", "null", () => probe.StartCoroutine(probe.DoneAtOnce()));
                t.Expect("StartCoroutine(null name)", "NullReferenceException: (null)", () => probe.StartCoroutine((string)null));
                t.Expect("StartCoroutine(null enumerator)", "NullReferenceException: (null)", () => probe.StartCoroutine((IEnumerator)null));
                t.Expect("StopCoroutine(null enumerator)", "NullReferenceException: (null)", () => probe.StopCoroutine((IEnumerator)null));
                t.Expect("StopCoroutine(null coroutine)", "NullReferenceException: (null)", () => probe.StopCoroutine((Coroutine)null));
                t.Expect("StartCoroutine(null name) unbound: the argument first", "NullReferenceException: (null)", () => unbound.StartCoroutine((string)null));
                t.Expect("StartCoroutine on an inactive game object", "null", () => { holder.SetActive(false); Coroutine started = probe.StartCoroutine(probe.Endless()); holder.SetActive(true); return started; });
                t.ExpectOnWorker("constructor on a worker", "null", () => new ScriptProbe());

                // A destroyed self, and a worker thread.
                t.Expect("enabled of a destroyed behaviour", "NullReferenceException: ", () => goneProbe.enabled);
                t.Expect("gameObject of a destroyed component", "NullReferenceException: ", () => goneProbe.gameObject);
                t.Expect("Invoke of a destroyed behaviour", "NullReferenceException: ", () => goneProbe.Invoke("Ping", 1));
                t.Expect("StartCoroutine of a destroyed behaviour", "NullReferenceException: ", () => goneProbe.StartCoroutine("Endless"));
                t.Expect("GetComponent<T> of a destroyed component", "NullReferenceException: ", () => goneProbe.GetComponent<Transform>());
                t.ExpectOnWorker("enabled on a worker", "KavexException: get_enabled" + MainThreadTail, () => probe.enabled);
            }
            finally
            {
                KavexEngine.Object.DestroyImmediate(holder);
            }
            return t.Mismatches;
        }
    }
}
