using System;
using KavexEngine;

namespace KavexNativeTests
{
    // Transform's calls as scripts make them, over game objects the table
    // makes and destroys itself.
    public static class TransformBindingCases
    {
        static readonly Vector3 Forward = new Vector3(0, 0, 1);
        static readonly Vector3 Up = new Vector3(0, 1, 0);

        static string NamesOfChildren(Transform parent)
        {
            string names = "";
            foreach (Transform child in parent)
                names += (names.Length > 0 ? " " : "") + child.name;
            return names;
        }

        static Vector3 Plus(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
        }

        // The demo's placement: a new Crate parented under Player and put at
        // a world position, read back as the demo prints it.
        public static string SpawnCrateUnderPlayer()
        {
            GameObject player = new GameObject("Player");
            GameObject crate = new GameObject("Crate");
            try
            {
                player.transform.position = new Vector3(10, 0, 0);
                crate.transform.parent = player.transform;
                crate.transform.position = new Vector3(1, 2, 3);
                Vector3 p = crate.transform.position;
                return "spawned " + crate.name + " at (" + BindingTable.Decimal(p.x) + ", " + BindingTable.Decimal(p.y) +
                       ", " + BindingTable.Decimal(p.z) + ") under " + crate.transform.parent.name;
            }
            finally
            {
                KavexEngine.Object.DestroyImmediate(player);
                KavexEngine.Object.DestroyImmediate(crate);
            }
        }

        // What a worker thread's transform.position raised.
        public static string PositionFromAWorker()
        {
            GameObject crate = new GameObject("Crate");
            // The transform's wrapper is fetched here: get_transform is a
            // main-thread call of its own.
            Transform transform = crate.transform;
            try
            {
                string caught = null;
                System.Threading.Thread worker = new System.Threading.Thread(() =>
                {
                    try
                    {
                        Vector3 unused = transform.position;
                        caught = "none " + unused.x;
                    }
                    catch (KavexException exception)
                    {
                        caught = exception.Message;
                    }
                });
                worker.Start();
                worker.Join();
                return caught;
            }
            finally
            {
                KavexEngine.Object.DestroyImmediate(crate);
            }
        }

        public static string Run()
        {
            BindingTable t = new BindingTable();
            GameObject root = new GameObject("Root");
            GameObject[] children = new GameObject[4];
            for (int i = 0; i < children.Length; ++i)
            {
                children[i] = new GameObject("Child" + i);
                children[i].transform.SetParent(root.transform, false);
            }
            GameObject grand = new GameObject("Grand");
            grand.transform.SetParent(children[1].transform, false);
            GameObject loose = new GameObject("Loose");
            GameObject gone = new GameObject("Gone");
            Transform goneTransform = gone.transform;
            KavexEngine.Object.DestroyImmediate(gone);
            Transform r = root.transform;
            Transform c0 = children[0].transform;
            try
            {
                // Values in world and local space, through the parent.
                t.Expect("set position", "done", () => { r.position = new Vector3(10, 0, 0); });
                t.Expect("child position", "(10.0, 0.0, 0.0)", () => c0.position);
                t.Expect("set child position", "(-9.0, 2.0, 3.0)", () => { c0.position = new Vector3(1, 2, 3); return c0.localPosition; });
                t.Expect("localScale", "(2.0, 2.0, 2.0)", () => { r.localScale = new Vector3(2, 2, 2); return r.localScale; });
                t.Expect("lossyScale", "(6.0, 6.0, 6.0)", () => { c0.localScale = new Vector3(3, 3, 3); return c0.lossyScale; });
                t.Expect("TransformPoint", "(12.0, 0.0, 0.0)", () => r.TransformPoint(new Vector3(1, 0, 0)));
                t.Expect("InverseTransformPoint", "(1.0, 0.0, 0.0)", () => r.InverseTransformPoint(new Vector3(12, 0, 0)));
                t.Expect("TransformVector", "(2.0, 0.0, 0.0)", () => r.TransformVector(new Vector3(1, 0, 0)));
                t.Expect("InverseTransformVector", "(1.0, 0.0, 0.0)", () => r.InverseTransformVector(new Vector3(2, 0, 0)));
                t.Expect("localToWorldMatrix translation", "(10.0, 0.0, 0.0)", () => { Matrix4x4 m = r.localToWorldMatrix; return new Vector3(m.m03, m.m13, m.m23); });
                t.Expect("worldToLocalMatrix translation", "(-5.0, 0.0, 0.0)", () => { Matrix4x4 m = r.worldToLocalMatrix; return new Vector3(m.m03, m.m13, m.m23); });
                t.Expect("unscale", "done", () => { r.localScale = new Vector3(1, 1, 1); c0.localScale = new Vector3(1, 1, 1); });

                // Rotations: Euler angles in degrees, rotate-around, look-at.
                t.Expect("localEulerAngles", "(0.0, 90.0, 0.0)", () => { c0.localEulerAngles = new Vector3(0, 90, 0); return c0.localEulerAngles; });
                t.Expect("turned forward", "(1.0, 0.0, 0.0)", () => c0.TransformDirection(Forward));
                t.Expect("InverseTransformDirection", "(0.0, 0.0, 1.0)", () => c0.InverseTransformDirection(new Vector3(1, 0, 0)));
                t.Expect("localRotation", "(0.0, 0.0, 0.0, 1.0)", () => { c0.localRotation = new Quaternion(0, 0, 0, 1); return c0.localRotation; });
                t.Expect("RotateAround keeps the position", "(1.0, 2.0, 3.0) (1.0, 0.0, 0.0)", () => { c0.RotateAround(Up, 90); return BindingTable.Describe(c0.position) + " " + BindingTable.Describe(c0.TransformDirection(Forward)); });
                t.Expect("Rotate", "(0.0, 0.0, 1.0)", () => { c0.Rotate(Up, -90); return c0.TransformDirection(Forward); });
                t.Expect("RotateAroundLocal", "(-1.0, 0.0, 0.0)", () => { c0.RotateAroundLocal(Up, -90); return c0.TransformDirection(Forward); });
                t.Expect("LookAt along x", "(1.0, 0.0, 0.0)", () => { c0.rotation = new Quaternion(0, 0, 0, 1); c0.LookAt(Plus(c0.position, new Vector3(5, 0, 0))); return c0.TransformDirection(Forward); });
                t.Expect("LookAt its own position keeps the rotation", "(1.0, 0.0, 0.0)", () => { c0.LookAt(c0.position); return c0.TransformDirection(Forward); });
                t.Expect("LookAt along worldUp turns z toward it", "(0.0, 1.0, 0.0)", () => { c0.LookAt(Plus(c0.position, new Vector3(0, 10, 0)), Up); return c0.TransformDirection(Forward); });
                t.Expect("SetPositionAndRotation", "(4.0, 5.0, 6.0) (0.0, 0.0, 1.0)", () => { c0.SetPositionAndRotation(new Vector3(4, 5, 6), new Quaternion(0, 0, 0, 1)); return BindingTable.Describe(c0.position) + " " + BindingTable.Describe(c0.TransformDirection(Forward)); });

                // Parenting: world values stay, or local values stay.
                t.Expect("SetParent keeping the world position", "(4.0, 5.0, 6.0) (4.0, 5.0, 6.0)", () => { c0.SetParent(null, true); return BindingTable.Describe(c0.position) + " " + BindingTable.Describe(c0.localPosition); });
                t.Expect("SetParent keeping the local values", "(14.0, 5.0, 6.0) (4.0, 5.0, 6.0)", () => { c0.SetParent(r, false); return BindingTable.Describe(c0.position) + " " + BindingTable.Describe(c0.localPosition); });
                t.Expect("parent", "Root", () => c0.parent);
                t.Expect("root", "Root", () => grand.transform.root);
                t.Expect("root of a root", "Root", () => r.root);
                t.Expect("parent of a root", "null", () => r.parent);
                t.Expect("parent set to a destroyed transform", "null", () => { loose.transform.parent = goneTransform; return loose.transform.parent; });

                // Children and siblings.
                t.Expect("childCount", "4", () => r.childCount);
                t.Expect("GetChildCount", "4", () => r.GetChildCount());
                t.Expect("GetChild(0) after the reparenting", "Child1", () => r.GetChild(0));
                t.Expect("GetChild(-1)", "KavexException: Transform child out of bounds", () => r.GetChild(-1));
                t.Expect("GetChild(childCount)", "KavexException: Transform child out of bounds", () => r.GetChild(4));
                t.Expect("SetAsLastSibling", "3 Child1", () => { c0.SetAsLastSibling(); return c0.GetSiblingIndex() + " " + r.GetChild(0).name; });
                t.Expect("SetAsFirstSibling", "0", () => { c0.SetAsFirstSibling(); return c0.GetSiblingIndex(); });
                t.Expect("SetSiblingIndex", "2 Child3", () => { c0.SetSiblingIndex(2); return c0.GetSiblingIndex() + " " + r.GetChild(3).name; });
                t.Expect("Find by path", "Grand", () => r.Find("Child1/Grand"));
                t.Expect("Find of nothing", "null", () => r.Find("Child1/Nobody"));
                t.Expect("IsChildOf self", "true", () => r.IsChildOf(r));
                t.Expect("IsChildOf an ancestor", "true", () => grand.transform.IsChildOf(r));
                t.Expect("IsChildOf a stranger", "false", () => r.IsChildOf(grand.transform));
                t.Expect("IsChildOf null", "NullReferenceException: ", () => r.IsChildOf(null));
                t.Expect("enumerating the children", "Child1 Child2 Child0 Child3", () => NamesOfChildren(r));

                // The changed flag and the hierarchy's storage.
                t.Expect("hasChanged", "false true", () => { r.hasChanged = false; bool cleared = r.hasChanged; r.hasChanged = BindingTable.BoolOfByteTwo(); return BindingTable.Describe(cleared) + " " + BindingTable.Describe(r.hasChanged); });
                t.Expect("hierarchyCount", "6", () => r.hierarchyCount);
                t.Expect("hierarchyCapacity below the count", "6", () => { r.hierarchyCapacity = 1; return r.hierarchyCapacity; });
                t.Expect("hierarchyCapacity above the count", "12", () => { r.hierarchyCapacity = 12; return r.hierarchyCapacity; });

                t.Expect("DetachChildren", "0 null (14.0, 5.0, 6.0)", () => { r.DetachChildren(); return r.childCount + " " + BindingTable.Describe(c0.parent) + " " + BindingTable.Describe(c0.position); });

                // A destroyed self, and a worker thread.
                t.Expect("position of a destroyed transform", "NullReferenceException: ", () => goneTransform.position);
                t.Expect("childCount of a destroyed transform", "NullReferenceException: ", () => goneTransform.childCount);
                t.Expect("LookAt of a destroyed transform", "NullReferenceException: ", () => goneTransform.LookAt(Up));
                t.ExpectOnWorker("childCount on a worker", "KavexException: get_childCount can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.", () => r.childCount);
            }
            finally
            {
                KavexEngine.Object.DestroyImmediate(root);
                KavexEngine.Object.DestroyImmediate(grand);
                KavexEngine.Object.DestroyImmediate(loose);
                foreach (GameObject child in children)
                    KavexEngine.Object.DestroyImmediate(child);
            }
            return t.Mismatches;
        }
    }
}
