using System;
using KavexEngine;

namespace KavexNativeTests
{
    // KavexEngine.Object's calls as scripts make them.
    public static class ObjectBindingCases
    {
        const string MainThreadTail = " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

        static int CountOf<T>() where T : KavexEngine.Object
        {
            return KavexEngine.Object.FindObjectsOfType<T>().Length;
        }

        // What a script constructor (the check word's constructor bit set by
        // the caller) sees: the main-thread test passes, a checked call is
        // refused.
        public static string InAConstructor(GameObject target)
        {
            BindingTable t = new BindingTable();
            t.Expect("EnsureRunningOnMainThread in a constructor", "done", () => { BindingTable.CallHidden(typeof(KavexEngine.Object), "EnsureRunningOnMainThread", null); });
            t.Expect("name in a constructor", "KavexException: get_name is not allowed to be called from a MonoBehaviour constructor (or instance field initializer), call it in Awake or Start instead. Called from MonoBehaviour 'ScriptProbe' on game object 'Host'.\nSee \"Script Serialization\" page in the Kavex Manual for further details.", () => target.name);
            return t.Mismatches;
        }

        public static string Run()
        {
            BindingTable t = new BindingTable();
            GameObject original = new GameObject("Original");
            GameObject holder = new GameObject("Holder");
            GameObject gone = new GameObject("Gone");
            Transform goneTransform = gone.transform;
            KavexEngine.Object.DestroyImmediate(gone);
            GameObject[] made = new GameObject[4];
            try
            {
                // The string form and names.
                t.Expect("ToString(null)", "null", () => BindingTable.CallHidden(typeof(KavexEngine.Object), "ToString", null, new object[] { null }));
                t.Expect("ToString of a game object", "Original (KavexEngine.GameObject)", () => original.ToString());
                t.Expect("ToString of a transform", "Original (KavexEngine.Transform)", () => original.transform.ToString());
                t.Expect("ToString of a script", "Original (KavexNativeTests.QueryOther)", () => original.AddComponent<QueryOther>().ToString());
                t.Expect("name", "Renamed", () => { original.name = "Renamed"; return original.name; });
                t.Expect("name set to null", "", () => { holder.name = null; string name = holder.name; holder.name = "Holder"; return name; });
                t.Expect("hideFlags", "HideInHierarchy", () => { holder.hideFlags = HideFlags.HideInHierarchy; return holder.hideFlags; });
                t.Expect("hideFlags back", "None", () => { holder.hideFlags = HideFlags.None; return holder.hideFlags; });

                // Cloning and instantiation.
                t.Expect("Instantiate", "Renamed(Clone)", () => made[0] = (GameObject)KavexEngine.Object.Instantiate(original));
                t.Expect("Instantiate under a parent", "Holder", () => { made[1] = (GameObject)KavexEngine.Object.Instantiate(original, holder.transform, false); return made[1].transform.parent; });
                t.Expect("Instantiate at a place", "(1.0, 2.0, 3.0)", () => { made[2] = (GameObject)KavexEngine.Object.Instantiate(original, new Vector3(1, 2, 3), new Quaternion(0, 0, 0, 1)); return made[2].transform.position; });
                t.Expect("Instantiate at a place under a parent", "Holder (4.0, 5.0, 6.0)", () => { made[3] = (GameObject)KavexEngine.Object.Instantiate(original, new Vector3(4, 5, 6), new Quaternion(0, 0, 0, 1), holder.transform); return made[3].transform.parent.name + " " + BindingTable.Describe(made[3].transform.position); });
                t.Expect("CloneSingle of null", "NullReferenceException: ", () => BindingTable.CallHidden(typeof(KavexEngine.Object), "Internal_CloneSingle", null, new object[] { null }));
                int before = CountOf<GameObject>();
                t.Expect("CloneSingleWithParent of a destroyed parent", "NullReferenceException: ", () => BindingTable.CallHidden(typeof(KavexEngine.Object), "Internal_CloneSingleWithParent", null, original, goneTransform, false));
                t.Expect("... made no clone", before.ToString(), () => CountOf<GameObject>());
                t.Expect("CloneSingleWithParent of a null original", "NullReferenceException: ", () => BindingTable.CallHidden(typeof(KavexEngine.Object), "Internal_CloneSingleWithParent", null, null, holder.transform, false));

                // Destruction of nothing, and finding by type.
                t.Expect("DestroyImmediate(null)", "done", () => KavexEngine.Object.DestroyImmediate(null));
                t.Expect("DontDestroyOnLoad(null)", "done", () => KavexEngine.Object.DontDestroyOnLoad(null));
                t.Expect("DontDestroyOnLoad of a child", "Holder", () => { KavexEngine.Object.DontDestroyOnLoad(made[1]); return made[1].transform.parent; });
                t.Expect("FindObjectsOfType has the originals", "true", () => Array.IndexOf(KavexEngine.Object.FindObjectsOfType(typeof(GameObject)), holder) >= 0);
                t.Expect("FindSceneObjectsOfType leaves out the inactive", "false", () => { made[0].SetActive(false); return Array.IndexOf(KavexEngine.Object.FindSceneObjectsOfType(typeof(GameObject)), made[0]) >= 0; });
                t.Expect("FindObjectsOfTypeIncludingAssets keeps them", "true", () => Array.IndexOf(KavexEngine.Object.FindObjectsOfTypeIncludingAssets(typeof(GameObject)), made[0]) >= 0);
                t.Expect("FindObjectsOfType(null)", "null", () => KavexEngine.Object.FindObjectsOfType(null));

                // The instance ID read through the native address, and the
                // services that run on any thread.
                int id = holder.GetInstanceID();
                t.Expect("GetInstanceID names a live object", "true", () => id != 0 && (bool)BindingTable.CallHidden(typeof(KavexEngine.Object), "DoesObjectWithInstanceIDExist", null, id));
                t.Expect("GetInstanceID of a destroyed object", "0", () => gone.GetInstanceID());
                t.Expect("DoesObjectWithInstanceIDExist(0)", "false", () => BindingTable.CallHidden(typeof(KavexEngine.Object), "DoesObjectWithInstanceIDExist", null, 0));
                t.ExpectOnWorker("DoesObjectWithInstanceIDExist on a worker", "true", () => BindingTable.CallHidden(typeof(KavexEngine.Object), "DoesObjectWithInstanceIDExist", null, id));
                t.ExpectOnWorker("GetInstanceID on a worker", id.ToString(), () => holder.GetInstanceID());
                t.Expect("EnsureRunningOnMainThread", "done", () => { BindingTable.CallHidden(typeof(KavexEngine.Object), "EnsureRunningOnMainThread", null); });
                t.ExpectOnWorker("EnsureRunningOnMainThread on a worker", "KavexException: EnsureRunningOnMainThread can only be called from the main thread", () => { BindingTable.CallHidden(typeof(KavexEngine.Object), "EnsureRunningOnMainThread", null); return "done"; });

                // A destroyed self, and a worker thread.
                t.Expect("name of a destroyed object", "NullReferenceException: ", () => gone.name);
                t.Expect("hideFlags of a destroyed object", "NullReferenceException: ", () => gone.hideFlags);
                t.Expect("ToString of a destroyed object", "null", () => gone.ToString());
                t.ExpectOnWorker("name on a worker", "KavexException: get_name" + MainThreadTail, () => holder.name);
            }
            finally
            {
                foreach (GameObject copy in made)
                    KavexEngine.Object.DestroyImmediate(copy);
                KavexEngine.Object.DestroyImmediate(original);
                KavexEngine.Object.DestroyImmediate(holder);
            }
            return t.Mismatches;
        }
    }
}
