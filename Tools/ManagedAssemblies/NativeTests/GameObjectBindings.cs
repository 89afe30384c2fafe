using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using KavexEngine;

namespace KavexNativeTests
{
    // KavexEngine.GameObject's calls as scripts make them.
    public static class GameObjectBindingCases
    {
        const string MainThreadTail = " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

        // GetComponentFastPath's slot of a destroyed game object: the slot
        // before the address handed in is cleared before the call raises.
        static string FastPathSlotOfDestroyed(GameObject gone)
        {
            IntPtr[] slots = { new IntPtr(0x5a5a), IntPtr.Zero };
            GCHandle pinned = GCHandle.Alloc(slots, GCHandleType.Pinned);
            try
            {
                IntPtr oneFurther = Marshal.UnsafeAddrOfPinnedArrayElement(slots, 1);
                string raised = "none";
                try
                {
                    BindingTable.CallHidden(typeof(GameObject), "GetComponentFastPath", gone, typeof(Transform), oneFurther);
                }
                catch (System.Reflection.TargetInvocationException exception)
                {
                    raised = exception.InnerException.GetType().Name;
                }
                return raised + " " + slots[0].ToInt64();
            }
            finally
            {
                pinned.Free();
            }
        }

        public static string Run()
        {
            BindingTable t = new BindingTable();
            GameObject root = new GameObject("Root");
            GameObject child = new GameObject("Kid");
            child.transform.SetParent(root.transform, false);
            GameObject gone = new GameObject("Gone");
            KavexEngine.Object.DestroyImmediate(gone);
            GameObject quad = null;
            GameObject unnamed = null;
            try
            {
                t.Expect("a new game object's name", "New Game Object", () => { unnamed = new GameObject(); return unnamed.name; });
                t.Expect("transform", "Root", () => root.transform);
                t.Expect("CreatePrimitive(Quad)", "Quad", () => quad = GameObject.CreatePrimitive(PrimitiveType.Quad));
                t.Expect("CreatePrimitive(6)", "null", () => GameObject.CreatePrimitive((PrimitiveType)6));

                // Layers, activity and the static flags.
                t.Expect("layer 31", "31", () => { root.layer = 31; return root.layer; });
                t.Expect("layer 32 is refused", "31", () => { root.layer = 32; return root.layer; });
                t.Expect("SetActive(false)", "false false true false", () => { root.SetActive(false); return BindingTable.Describe(root.activeSelf) + " " + BindingTable.Describe(root.activeInHierarchy) + " " + BindingTable.Describe(child.activeSelf) + " " + BindingTable.Describe(child.activeInHierarchy); });
                t.Expect("SetActive of byte 2", "true true", () => { root.SetActive(BindingTable.BoolOfByteTwo()); return BindingTable.Describe(root.activeSelf) + " " + BindingTable.Describe(child.activeInHierarchy); });
#pragma warning disable 618
                t.Expect("active", "false", () => { root.active = false; bool active = root.active; root.active = true; return active; });
                t.Expect("SetActiveRecursively", "false", () => { root.SetActiveRecursively(false); bool kid = child.activeSelf; root.SetActiveRecursively(true); return kid; });
#pragma warning restore 618
                t.Expect("isStatic stays false", "false", () => { root.isStatic = true; return root.isStatic; });

                // Tags.
                t.Expect("tag", "Untagged", () => root.tag);
                t.Expect("set tag", "Player", () => { root.tag = "Player"; return root.tag; });
                t.Expect("set an undefined tag", "Player", () => { root.tag = "Nope"; return root.tag; });
                t.Expect("CompareTag", "true false", () => BindingTable.Describe(root.CompareTag("Player")) + " " + BindingTable.Describe(child.CompareTag("Player")));
                t.Expect("CompareTag of an empty tag", "false", () => root.CompareTag(""));
                t.Expect("FindGameObjectWithTag", "Root", () => GameObject.FindGameObjectWithTag("Player"));
                t.Expect("FindGameObjectsWithTag", "[Root]", () => GameObject.FindGameObjectsWithTag("Player"));
                t.Expect("FindGameObjectsWithTag of a tag nobody has", "[]", () => GameObject.FindGameObjectsWithTag("Finish"));
                t.Expect("FindGameObjectsWithTag of an empty tag", "ArgumentException: Tag: tag name is null or empty.", () => GameObject.FindGameObjectsWithTag(""));
                t.Expect("FindGameObjectWithTag of null", "ArgumentException: Tag: tag name is null or empty.", () => GameObject.FindGameObjectWithTag(null));
                t.Expect("FindGameObjectWithTag of an undefined tag", "KavexException: Tag: Nope is not defined.", () => GameObject.FindGameObjectWithTag("Nope"));
                t.Expect("Find by path", "Kid", () => GameObject.Find("Root/Kid"));
                t.Expect("Find of nothing", "null", () => GameObject.Find("Root/Nobody"));

                // Components.
                t.Expect("GetComponent(Type)", "Root", () => root.GetComponent(typeof(Transform)));
                t.Expect("GetComponent<T>", "Root", () => root.GetComponent<Transform>());
                t.Expect("GetComponent<T> of none", "null", () => root.GetComponent<QueryOther>());
                t.Expect("GetComponent(string)", "Root", () => root.GetComponent("Transform"));
                t.Expect("AddComponent<T>", "Kid (KavexNativeTests.QueryBase)", () => child.AddComponent<QueryBase>().ToString());
                t.Expect("GetComponentInChildren", "Kid", () => root.GetComponentInChildren(typeof(QueryBase)));
                t.Expect("GetComponentInParent starts at the game object", "Kid", () => child.GetComponentInParent(typeof(Transform)));
                t.Expect("GetComponentInParent", "Root", () => { root.AddComponent<QueryOther>(); return child.GetComponentInParent(typeof(QueryOther)); });
                t.Expect("GetComponents", "[Kid, Kid]", () => child.GetComponents(typeof(Component)));
                t.Expect("GetComponentsInChildren", "[Root, Kid]", () => root.GetComponentsInChildren<Transform>());
                t.Expect("GetComponentsInParent", "[Kid, Root]", () => child.GetComponentsInParent<Transform>());
                t.Expect("GetComponent of a null type", "ArgumentException: Type cannot be null.", () => root.GetComponentInChildren(null));
                t.Expect("AddComponent of MonoBehaviour", "null", () => root.AddComponent(typeof(MonoBehaviour)));
                t.Expect("AddComponent of no engine type", "null", () => root.AddComponent(typeof(BindingTable)));
                t.Expect("AddComponent of null", "null", () => root.AddComponent(null));
                t.Expect("SendMessage without a receiver", "done", () => root.SendMessage("Nobody"));
                t.Expect("scene of a game object and its child", "true", () => root.scene.handle == child.scene.handle);

                // A destroyed self, and a worker thread.
                t.Expect("layer of a destroyed game object", "NullReferenceException: ", () => gone.layer);
                t.Expect("GetComponent<T> of a destroyed game object", "NullReferenceException: ", () => gone.GetComponent<Transform>());
                t.Expect("its slot is cleared first", "NullReferenceException 0", () => FastPathSlotOfDestroyed(gone));
                t.Expect("set_tag of a destroyed game object with a bad tag", "done", () => { gone.tag = ""; });
                t.ExpectOnWorker("layer on a worker", "KavexException: get_layer" + MainThreadTail, () => root.layer);
            }
            finally
            {
                KavexEngine.Object.DestroyImmediate(root);
                KavexEngine.Object.DestroyImmediate(quad);
                KavexEngine.Object.DestroyImmediate(unnamed);
            }
            return t.Mismatches;
        }
    }
}
