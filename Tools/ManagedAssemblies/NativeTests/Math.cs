using System;
using KavexEngine;

namespace KavexNativeTests
{
    // The math group's calls as scripts make them: one table of cases, each
    // a name and whether the call gave what it should. Run() lists the
    // failing names joined by "; " (empty when all pass); it touches no
    // engine state, so it runs the same on any thread.
    public static class MathCases
    {
        static bool Near(float a, float b) { return Math.Abs(a - b) <= 1e-5f; }
        static bool Near(Quaternion a, Quaternion b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z) && Near(a.w, b.w); }
        static bool Near(Vector3 a, Vector3 b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

        static string Caught(Action action)
        {
            try { action(); return "returned"; }
            catch (Exception e) { return e.GetType().Name + "|" + e.Message; }
        }

        public static string Run()
        {
            Quaternion id = Quaternion.identity;
            Quaternion q = Quaternion.AngleAxis(90, new Vector3(0, 0, 1));
            Quaternion minusQ = new Quaternion(-q.x, -q.y, -q.z, -q.w);
            Matrix4x4 zero = new Matrix4x4();
            Vector3 axis;
            float angle;
            id.ToAngleAxis(out angle, out axis);
            Matrix4x4 lookAtSelf = Matrix4x4.LookAt(new Vector3(1, 2, 3), new Vector3(1, 2, 3), new Vector3(0, 1, 0));
            Bounds box = new Bounds(new Vector3(0, 0, 0), new Vector3(2, 2, 2));
            float hit;
            object[] cases = {
                "AngleAxis of a zero axis is the identity", Near(Quaternion.AngleAxis(90, new Vector3(0, 0, 0)), id),
                "AngleAxis ignores the axis length", Near(Quaternion.AngleAxis(90, new Vector3(0, 0, 2)), q),
                "Inverse is the conjugate", Near(Quaternion.Inverse(new Quaternion(0, 0, 0, 2)), new Quaternion(0, 0, 0, 2)),
                "Lerp flips the second argument", Near(Quaternion.Lerp(q, minusQ, 0.5f), q),
                "Slerp clamps t", Near(Quaternion.Slerp(id, q, 2), q),
                "ToAngleAxis of the identity", Near(axis, new Vector3(1, 0, 0)) && angle == 0,
                "Euler round trip", Near(Quaternion.Euler(10, 20, 30).eulerAngles, new Vector3(10, 20, 30)),
                "Inverse of zero is zero", zero.inverse.m00 == 0 && zero.inverse.m33 == 0,
                "Invert of zero is false", !Matrix4x4.Inverse3DAffine(zero, ref zero),
                "TRS is not the identity", !Matrix4x4.TRS(new Vector3(1, 0, 0), id, new Vector3(1, 1, 1)).isIdentity,
                "TRS of nothing is the identity", Matrix4x4.TRS(new Vector3(0, 0, 0), id, new Vector3(1, 1, 1)).isIdentity,
                "LookAt of one point is a translation", lookAtSelf.m00 == 1 && lookAtSelf.m11 == 1 && lookAtSelf.m22 == 1 &&
                    lookAtSelf.m03 == 1 && lookAtSelf.m13 == 2 && lookAtSelf.m23 == 3 && lookAtSelf.m33 == 1,
                "Contains includes the faces", box.Contains(new Vector3(1, 1, 1)) && !box.Contains(new Vector3(1.01f, 0, 0)),
                "SqrDistance", Near(box.SqrDistance(new Vector3(3, 0, 0)), 4),
                "IntersectRay enters at 4", box.IntersectRay(new Ray(new Vector3(-5, 0, 0), new Vector3(1, 0, 0)), out hit) && Near(hit, 4),
                "ClosestPoint clamps", Near(box.ClosestPoint(new Vector3(5, 0.5f, -7)), new Vector3(1, 0.5f, -1)),
                "ClosestPowerOfTwo", Mathf.ClosestPowerOfTwo(6) == 8 && Mathf.ClosestPowerOfTwo(5) == 4 &&
                    Mathf.ClosestPowerOfTwo(0) == 0 && Mathf.ClosestPowerOfTwo(1) == 1 && Mathf.ClosestPowerOfTwo(3) == 4,
                "NextPowerOfTwo", Mathf.NextPowerOfTwo(0) == 0 && Mathf.NextPowerOfTwo(1) == 1 && Mathf.NextPowerOfTwo(5) == 8,
                "IsPowerOfTwo", Mathf.IsPowerOfTwo(0) && Mathf.IsPowerOfTwo(64) && !Mathf.IsPowerOfTwo(6),
                "Gamma ends", Mathf.GammaToLinearSpace(1) == 1 && Mathf.LinearToGammaSpace(1) == 1 && Mathf.LinearToGammaSpace(-0.5f) == 0,
                "PerlinNoise shifted and scaled", Near(Mathf.PerlinNoise(0.5f, 0.5f), (-0.25f + 0.69f) / 1.483f),
                "FloatToHalf", Mathf.FloatToHalf(1) == 0x3C00 && Mathf.FloatToHalf(65504) == 0x7BFF &&
                    Mathf.FloatToHalf(65520) == 0x7C00 && Mathf.FloatToHalf(-0.0f) == 0x8000 && Mathf.FloatToHalf(2.98e-8f) == 0,
                "HalfToFloat", Mathf.HalfToFloat(1) == (float)Math.Pow(2, -24) && float.IsPositiveInfinity(Mathf.HalfToFloat(0x7C00)),
            };
            string failures = "";
            for (int i = 0; i < cases.Length; i += 2)
                if (!(bool)cases[i + 1])
                    failures += (failures.Length > 0 ? "; " : "") + (string)cases[i];
            return failures + CurveFailures();
        }

        static string CurveFailures()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10));
            Keyframe[] keys = curve.keys;
            AnimationCurve empty = new AnimationCurve();
            object[] cases = {
                "keys come back sorted", keys.Length == 3 && keys[0].time == 0 && keys[1].time == 1 && keys[2].time == 2,
                "AddKey at an existing time is -1", curve.AddKey(1, 5) == -1 && curve.length == 3,
                "AddKey inserts", curve.AddKey(1.5f, 5) == 2 && curve.length == 4,
                "RemoveKey(-1)", Caught(delegate { curve.RemoveKey(-1); }) == "IndexOutOfRangeException|RemoveKey",
                "RemoveKey(length)", Caught(delegate { curve.RemoveKey(curve.length); }) == "IndexOutOfRangeException|RemoveKey",
                "GetKey past the end", Caught(delegate { Keyframe k = curve[9]; }) == "IndexOutOfRangeException|GetKey",
                "MoveKey(-1)", Caught(delegate { curve.MoveKey(-1, new Keyframe()); }) == "IndexOutOfRangeException|MoveKey",
                "SmoothTangents past the end", Caught(delegate { curve.SmoothTangents(4, 0); }) == "IndexOutOfRangeException|SmoothTangents",
                "GetKeys of no keys is empty", empty.keys != null && empty.keys.Length == 0,
                "Evaluate between keys", Near(new AnimationCurve(new Keyframe(0, 0, 1, 1), new Keyframe(1, 1, 1, 1)).Evaluate(0.5f), 0.5f),
                "wrap mode 1 reads 8", SetPre(curve, (WrapMode)1) == (WrapMode)8,
                "wrap mode 2 reads 2", SetPre(curve, (WrapMode)2) == (WrapMode)2,
                "wrap mode 8 reads 8", SetPre(curve, (WrapMode)8) == (WrapMode)8,
            };
            string failures = "";
            for (int i = 0; i < cases.Length; i += 2)
                if (!(bool)cases[i + 1])
                    failures += "; " + (string)cases[i];
            return failures;
        }

        static WrapMode SetPre(AnimationCurve curve, WrapMode mode)
        {
            curve.preWrapMode = mode;
            return curve.preWrapMode;
        }

        // A curve released twice: the second release must find nothing.
        public static string ReleaseTwice()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 1));
            System.Reflection.MethodInfo cleanup = typeof(AnimationCurve).GetMethod(
                "Cleanup", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            cleanup.Invoke(curve, null);
            cleanup.Invoke(curve, null);
            return Caught(delegate { curve.Evaluate(0); });
        }

        public static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return Quaternion.Slerp(a, b, t); }
        public static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up) { return Matrix4x4.LookAt(from, to, up); }
    }
}
