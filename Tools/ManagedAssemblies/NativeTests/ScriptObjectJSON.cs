using System;
using System.Collections.Generic;
using KavexEngine;

namespace KavexNativeTests.Json
{
    // The JSON script-object tests' classes: one class with a field of every
    // row kind, a nested serializable class and struct that count their
    // serialization callbacks, and the classes the builder refuses.

    public class Texture : KavexEngine.Object
    {
    }

    [Serializable]
    public class Inner : ISerializationCallbackReceiver
    {
        public int value = 5;
        public int stamp;
        [NonSerialized] public int afterCount;
        [NonSerialized] public int beforeCount;

        public void OnAfterDeserialize()
        {
            ++afterCount;
        }

        public void OnBeforeSerialize()
        {
            stamp = 100 + beforeCount++;
        }
    }

    [Serializable]
    public struct Point
    {
        public float x;
        public float y;
    }

    [Serializable]
    public class DerivedInner : Inner
    {
        public int extra;
    }

    // The callbacks of a struct run on its data where it lies.
    [Serializable]
    public struct Counter : ISerializationCallbackReceiver
    {
        public short label;
        public int hits;

        public void OnAfterDeserialize()
        {
            ++hits;
        }

        public void OnBeforeSerialize()
        {
            hits += 10;
        }
    }

    [Serializable]
    public class CounterHolder
    {
        public byte first;
        public Counter counter;
        public Counter[] counters;
        public DerivedInner derived;
    }

    public enum Mode : short
    {
    }

    public enum BigMode : long
    {
    }

    [Serializable]
    public class Empty
    {
    }

    // A composition ten classes deep, Chain0 holding Chain1 and so on.
    [Serializable] public class Chain9 { public int depth; }
    [Serializable] public class Chain8 { public int depth; public Chain9 next; }
    [Serializable] public class Chain7 { public int depth; public Chain8 next; }
    [Serializable] public class Chain6 { public int depth; public Chain7 next; }
    [Serializable] public class Chain5 { public int depth; public Chain6 next; }
    [Serializable] public class Chain4 { public int depth; public Chain5 next; }
    [Serializable] public class Chain3 { public int depth; public Chain4 next; }
    [Serializable] public class Chain2 { public int depth; public Chain3 next; }
    [Serializable] public class Chain1 { public int depth; public Chain2 next; }
    [Serializable] public class Chain0 { public int depth; public Chain1 next; }

    [Serializable]
    public class Throwing : ISerializationCallbackReceiver
    {
        public int first;
        public int second;

        public void OnAfterDeserialize()
        {
            throw new ArgumentException("callback failed");
        }

        public void OnBeforeSerialize()
        {
            throw new ArgumentException("callback failed");
        }
    }

    [Serializable]
    public class Refused
    {
        public BigMode big;
        public int kept;
    }

    // A fixed-size buffer lives in a struct; its data starts the struct.
    [Serializable]
    public unsafe struct FixedInts
    {
        public fixed int values[4];
    }

    [Serializable]
    public class Sample : ISerializationCallbackReceiver
    {
        [NonSerialized] public int afterCount;
        int beforeCount;
        [SerializeField] int stamp;
        public int i = -1;
        public bool b;
        public float f;
        public string s;
        public char c;
        public byte by;
        public short sh;
        public long l;
        public sbyte sb;
        public ushort us;
        public uint ui;
        public ulong ul;
        public double d = 0.5;
        public Mode mode;
        public Inner inner;
        public Point point;
        public int[] ints;
        public List<int> intList;
        public bool[] bools;
        public string[] strings;
        public Inner[] inners;
        public Point[] points;
        public List<Inner> innerList;
        public FixedInts buffer;
        public KavexEngine.Object reference;
        public KavexEngine.Object[] references;
        public Vector3 v3;
        public Color color;
        public AnimationCurve curve;
        public AnimationCurve[] curves;
        public Gradient gradient;
        public const int constant = 1;
        public static int shared;
        public readonly int readOnly;
        public Texture texture;

        public void OnAfterDeserialize()
        {
            ++afterCount;
        }

        public void OnBeforeSerialize()
        {
            stamp = 100 + beforeCount++;
        }
    }

    // A script behaviour: an engine object whose class a script writes.
    public class Mover : MonoBehaviour
    {
        public int speed;
    }
}
