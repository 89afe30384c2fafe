using System;
using System.Collections.Generic;
using KavexEngine;

namespace KavexNativeTests
{
    // LineUtility's four calls as scripts make them, over one small line
    // whose simplification keeps points 0, 2 and 3 at tolerance 0.1.
    public static class LineUtilityCases
    {
        static List<Vector3> Line3D()
        {
            return new List<Vector3> { new Vector3(0, 0, 0), new Vector3(1, 0.01f, 0), new Vector3(2, 0, 0), new Vector3(3, 5, 0) };
        }

        static List<Vector2> Line2D()
        {
            return new List<Vector2> { new Vector2(0, 0), new Vector2(1, 0.01f), new Vector2(2, 0), new Vector2(3, 5) };
        }

        static string Points(List<Vector2> points)
        {
            string text = "";
            foreach (Vector2 p in points)
                text += (text.Length > 0 ? " " : "") + "(" + BindingTable.Decimal(p.x) + ", " + BindingTable.Decimal(p.y) + ")";
            return text;
        }

        public static string Run()
        {
            BindingTable t = new BindingTable();
            t.Expect("points to keep, 3D", "[0, 2, 3]", () => { List<int> keep = new List<int>(); LineUtility.Simplify(Line3D(), 0.1f, keep); return keep; });
            t.Expect("points to keep, 2D", "[0, 2, 3]", () => { List<int> keep = new List<int>(); LineUtility.Simplify(Line2D(), 0.1f, keep); return keep; });
            t.Expect("simplified points, 3D", "[(0.0, 0.0, 0.0), (2.0, 0.0, 0.0), (3.0, 5.0, 0.0)]", () => { List<Vector3> kept = new List<Vector3>(); LineUtility.Simplify(Line3D(), 0.1f, kept); return kept; });
            t.Expect("simplified points, 2D", "(0.0, 0.0) (2.0, 0.0) (3.0, 5.0)", () => { List<Vector2> kept = new List<Vector2>(); LineUtility.Simplify(Line2D(), 0.1f, kept); return Points(kept); });
            t.Expect("a wide tolerance keeps the ends", "[0, 3]", () => { List<int> keep = new List<int>(); LineUtility.Simplify(Line3D(), 10f, keep); return keep; });
            t.Expect("one point keeps nothing", "[]", () => { List<int> keep = new List<int> { 7, 8 }; LineUtility.Simplify(new List<Vector3> { new Vector3(1, 1, 1) }, 0.1f, keep); return keep; });
            t.Expect("no points keep nothing", "", () => { List<Vector2> kept = new List<Vector2> { new Vector2(1, 1) }; LineUtility.Simplify(new List<Vector2>(), 0.1f, kept); return Points(kept); });

            // The result list: a long enough array is kept, a short one is
            // replaced by one of exactly the count; the version moves on.
            t.Expect("a long enough array is kept", "16 [0, 2, 3]", () => { List<int> keep = new List<int>(16) { 9, 9, 9, 9, 9 }; LineUtility.Simplify(Line3D(), 0.1f, keep); return keep.Capacity + " " + BindingTable.Describe(keep); });
            t.Expect("a short array is replaced", "3 [0, 2, 3]", () => { List<int> keep = new List<int>(1) { 9 }; LineUtility.Simplify(Line3D(), 0.1f, keep); return keep.Capacity + " " + BindingTable.Describe(keep); });
            t.Expect("the points list as its own result", "3 [(0.0, 0.0, 0.0), (2.0, 0.0, 0.0), (3.0, 5.0, 0.0)]", () => { List<Vector3> line = Line3D(); LineUtility.Simplify(line, 0.1f, line); return line.Count + " " + BindingTable.Describe(line); });
            t.Expect("an enumeration across a simplification", "InvalidOperationException", () => { List<int> keep = new List<int> { 1 }; List<int>.Enumerator e = keep.GetEnumerator(); LineUtility.Simplify(Line3D(), 0.1f, keep); try { e.MoveNext(); return "moved"; } catch (InvalidOperationException ex) { return ex.GetType().Name; } });

            // Null lists raise before anything is read or written.
            t.Expect("null points, 3D indices", "NullReferenceException: ", () => LineUtility.Simplify((List<Vector3>)null, 0.1f, new List<int>()));
            t.Expect("null result, 3D indices", "NullReferenceException: ", () => LineUtility.Simplify(Line3D(), 0.1f, (List<int>)null));
            t.Expect("null points, 2D indices", "NullReferenceException: ", () => LineUtility.Simplify((List<Vector2>)null, 0.1f, new List<int>()));
            t.Expect("null result, 2D indices", "NullReferenceException: ", () => LineUtility.Simplify(Line2D(), 0.1f, (List<int>)null));
            t.Expect("null points, 3D points", "NullReferenceException: ", () => LineUtility.Simplify((List<Vector3>)null, 0.1f, new List<Vector3>()));
            t.Expect("null result, 3D points", "NullReferenceException: ", () => LineUtility.Simplify(Line3D(), 0.1f, (List<Vector3>)null));
            t.Expect("null points, 2D points", "NullReferenceException: ", () => LineUtility.Simplify((List<Vector2>)null, 0.1f, new List<Vector2>()));
            t.Expect("null result, 2D points", "NullReferenceException: ", () => LineUtility.Simplify(Line2D(), 0.1f, (List<Vector2>)null));
            t.Expect("an object that is no list", "NullReferenceException: ", () => BindingTable.CallHidden(typeof(LineUtility), "GeneratePointsToKeep3D", null, new object(), 0.1f, new List<int>()));

            t.Expect("points of another element type", "ArgumentException: The points must be a List of Vector3.", () => BindingTable.CallHidden(typeof(LineUtility), "GeneratePointsToKeep3D", null, Line2D(), 0.1f, new List<int>()));
            t.Expect("a result of another element type", "ArgumentException: The result must be a List of Vector2.", () => BindingTable.CallHidden(typeof(LineUtility), "GenerateSimplifiedPoints2D", null, Line2D(), 0.1f, new List<string>()));
            t.Expect("indices into a list of floats", "ArgumentException: The result must be a List of Int32.", () => BindingTable.CallHidden(typeof(LineUtility), "GeneratePointsToKeep2D", null, Line2D(), 0.1f, new List<float>()));

            t.ExpectOnWorker("points to keep on a worker", "KavexException: GeneratePointsToKeep3D" + LayerMaskCases.MainThreadOnlyTail, () => { LineUtility.Simplify(Line3D(), 0.1f, new List<int>()); return "returned"; });
            return t.Mismatches;
        }
    }
}
