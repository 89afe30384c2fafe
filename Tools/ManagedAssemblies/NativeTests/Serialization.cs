using System;
using System.Collections.Generic;
using KavexEngine;

namespace KavexNativeTests
{
    // Script classes for the serialization command queues: one class per
    // family of fields, so that a test can count and order the commands of
    // one family.

    public enum ByteEnum : byte
    {
        Zero,
        One,
    }

    public enum ShortEnum : short
    {
        Negative = -1,
        Positive = 1,
    }

    public enum IntEnum
    {
        First = 1,
        Second = 2,
    }

    // 64-bit enums are refused with an error when the queue is built.
    public enum LongEnum : long
    {
        Big = 1L << 40,
    }

    [Serializable]
    public struct SerializableStruct
    {
        public int number;
        public float fraction;
    }

    [Serializable]
    public class SerializableClass
    {
        public int number;
        public string text;
        public SerializableStruct inner;
    }

    // Fixed buffers are serialized only inside a serializable struct held in
    // a field.
    [Serializable]
    public unsafe struct FixedBufferStruct
    {
        public fixed int ints[4];
        public fixed byte bytes[3];
        public fixed char chars[2];
        public fixed double doubles[2];
        public int after;
    }

    public class PrimitiveFields : MonoBehaviour
    {
        public bool boolField;
        public byte byteField;
        public sbyte sbyteField;
        public short shortField;
        public ushort ushortField;
        public int intField;
        public uint uintField;
        public long longField;
        public ulong ulongField;
        public float floatField;
        public double doubleField;
        public char charField;
        public string stringField;
        public ByteEnum byteEnumField;
        public ShortEnum shortEnumField;
        public IntEnum intEnumField;
    }

    // The value types the engine copies as its own records.
    public class ValueTypeFields : MonoBehaviour
    {
        public Vector2 vector2Field;
        public Vector3 vector3Field;
        public Vector4 vector4Field;
        public Quaternion quaternionField;
        public Color colorField;
        public Color32 color32Field;
        public Rect rectField;
        public Bounds boundsField;
        public Matrix4x4 matrixField;
        public LayerMask layerMaskField;
        public PropertyName propertyNameField;
    }

    // Classes whose objects hold a native value.
    public class NativeValueFields : MonoBehaviour
    {
        public AnimationCurve curveField;
        public Gradient gradientField;
        public RectOffset rectOffsetField;
        public GUIStyle styleField;
        public AnimationCurve[] curveArray;
        public List<RectOffset> rectOffsetList;
        public GUIStyle[] styleArray;
    }

    public class CollectionFields : MonoBehaviour
    {
        public int[] intArray;
        public List<int> intList;
        public byte[] byteArray;
        public float[] floatArray;
        public string[] stringArray;
        public List<string> stringList;
        public Vector3[] vector3Array;
        public List<Color> colorList;
        public ByteEnum[] enumArray;
        public SerializableStruct[] structArray;
        public List<SerializableStruct> structList;
        public SerializableClass[] classArray;
        public List<SerializableClass> classList;
    }

    // References to engine objects, alone and in collections.
    public class ReferenceFields : MonoBehaviour
    {
        public KavexEngine.Object objectField;
        public GameObject gameObjectField;
        public Transform transformField;
        public MonoBehaviour behaviourField;
        public LifecycleRecorder scriptField;
        public ScriptableObject assetField;
        public KavexEngine.Object[] objectArray;
        public List<Transform> transformList;
    }

    // A serializable class that holds itself is not serialized through that
    // field; an engine object that does is a reference.
    [Serializable]
    public class Node
    {
        public int value;
        public Node next;
    }

    public class ObjectNode : ScriptableObject
    {
        public int value;
        public ObjectNode next;
    }

    public class NestedFields : MonoBehaviour
    {
        public SerializableClass nestedClass;
        public SerializableStruct nestedStruct;
        public Node node;
        public FixedBufferStruct buffers;
    }

    // Which fields count: public ones and [SerializeField] ones, never static,
    // const, readonly or [NonSerialized] ones.
    public class VisibilityFields : MonoBehaviour
    {
        public int publicField;
        [SerializeField] int privateSerialized;
        [SerializeField] protected int protectedSerialized;
        int privateSkipped;
        protected int protectedSkipped;
        internal int internalSkipped;
        [NonSerialized] public int nonSerialized;
        public static int staticSkipped;
        public const int constSkipped = 3;
        public readonly int readonlySkipped = 4;
    }

    // Every field of a class with SerializePrivateVariables counts, unless
    // it is [NonSerialized].
    [SerializePrivateVariables]
    public class PrivateVariablesFields : MonoBehaviour
    {
        int privateField;
        [NonSerialized] int nonSerialized;
    }

    public abstract class AbstractSerializable
    {
        public int value;
    }

    // Serializable in shape but without the Serializable attribute.
    public class NotSerializable
    {
        public int value;
    }

    // Public fields that no command transfers.
    public class UnsupportedFields : MonoBehaviour
    {
        public Action callbackField;
        public Dictionary<int, string> dictionaryField;
        public object objectField;
        public IComparable interfaceField;
        public AbstractSerializable abstractField;
        public NotSerializable notSerializableField;
        public int[][] jaggedArray;
        public List<List<int>> listOfLists;
        public int[,] grid;
        public KeyValuePair<int, int> genericStruct;
        public LongEnum longEnumField;
    }

    // The callbacks bracket the fields of the class and of its bases.
    public class CallbackReceiver : MonoBehaviour, ISerializationCallbackReceiver
    {
        public int first;
        public int second;

        public void OnBeforeSerialize()
        {
            CallLog.Add(this, "OnBeforeSerialize");
        }

        public void OnAfterDeserialize()
        {
            CallLog.Add(this, "OnAfterDeserialize");
        }
    }

    public class CallbackReceiverChild : CallbackReceiver
    {
        public int third;
    }

    // Ten serializable classes, each holding the next: deeper than the
    // serializer's depth limit.
    [Serializable] public class Depth0 { public int value; public Depth1 next; }
    [Serializable] public class Depth1 { public int value; public Depth2 next; }
    [Serializable] public class Depth2 { public int value; public Depth3 next; }
    [Serializable] public class Depth3 { public int value; public Depth4 next; }
    [Serializable] public class Depth4 { public int value; public Depth5 next; }
    [Serializable] public class Depth5 { public int value; public Depth6 next; }
    [Serializable] public class Depth6 { public int value; public Depth7 next; }
    [Serializable] public class Depth7 { public int value; public Depth8 next; }
    [Serializable] public class Depth8 { public int value; public Depth9 next; }
    [Serializable] public class Depth9 { public int value; }

    public class DepthChainHolder : MonoBehaviour
    {
        public Depth0 root;
    }

    // No serialized fields at all: an empty queue.
    public class NoFields : MonoBehaviour
    {
    }

    public class SerializedScriptableObject : ScriptableObject
    {
        public int number;
        public string text;
        public List<int> numbers;
    }

    // The binary transfer tests' classes: a small class whose bytes are
    // pinned, and a round-trip class with a field of every family.
    // Number fields next to each other, broken by a string, a struct of
    // numbers, an array of such structs, and a number after them: the
    // native-order transfers move each run of numbers as one block.
    [Serializable]
    public class PlainRuns
    {
        public int a;
        public uint b;
        public float c;
        public string text;
        public long d;
        public double e;
        public SerializableStruct pair;
        public SerializableStruct[] pairs;
        public int last;
    }

    [Serializable]
    public class BinarySmall
    {
        public bool flag;
        public int number;
        public short small;
        public string text;
        public int[] ints;
        [SerializeField] private byte hidden;
        [NonSerialized] public int skipped;
    }

    [Serializable]
    public class BinaryRoundTrip : ISerializationCallbackReceiver
    {
        public bool b;
        public byte by;
        public sbyte sb;
        public short sh;
        public ushort us;
        public int i;
        public uint ui;
        public long l;
        public ulong ul;
        public float f;
        public double d;
        public char c;
        public string s;
        public Vector3 v3;
        public Color color;
        public int[] ints;
        public List<float> floats;
        public string[] strings;
        public SerializableStruct nestedStruct;
        public SerializableClass nestedClass;
        public SerializableStruct[] structs;
        public List<SerializableClass> classes;
        public FixedBufferStruct buffers;
        public Transform reference;

        public void OnBeforeSerialize()
        {
            CallLog.Add(this, "OnBeforeSerialize");
        }

        public void OnAfterDeserialize()
        {
            CallLog.Add(this, "OnAfterDeserialize");
        }
    }

    // One field of every stored width, for the byte-swapped reader.
    [Serializable]
    public class SwappedFields
    {
        public bool flag;
        public int number;
        public ushort half;
        public long big;
        public double real;
        public float single;
        public Color32 color32;
        public string text;
        public short[] shorts;
        public Quaternion[] rotations;
        public Vector3 position;
        public LayerMask mask;
        public SerializableStruct inner;
    }

    // A small class whose type tree is pinned.
    [Serializable]
    public class TreeSample
    {
        public bool flag;
        public char letter;
        public int[] ints;
        public List<int> intList;
        public byte[] bytes;
        public string text;
        public LayerMask mask;
        public PropertyName property;
        public Color32 color32;
        public Color color;
        public KavexEngine.Object reference;
        public List<SerializableClass> classes;
    }

    // Two versions of one class: data written by the first are read into
    // the second by field name.
    [Serializable]
    public class VersionOld
    {
        public int kept;
        public int toFloat;
        public short toInt;
        public float floatToInt;
        public int removed;
        public string text;
        public int[] values;
        public SerializableStruct inner;
        public int oldName;
        public int textFromInt;
        public List<SerializableClass> classes;
    }

    [Serializable]
    public class VersionNew
    {
        public int kept;
        public float toFloat;
        public int toInt;
        public int floatToInt = 7;
        public int added = 42;
        public string text;
        public int[] values;
        public SerializableStruct inner;
        public int newName;
        public string textFromInt = "keep";
        public List<SerializableClass> classes;
        public int[] addedArray = new int[] { 5, 6 };
    }

    // Engine-object references at every level, for remapping.
    [Serializable]
    public class ReferenceHolder
    {
        public int value;
        public KavexEngine.Object target;
    }

    [Serializable]
    public class RemapSample
    {
        public int number;
        public string text;
        public KavexEngine.Object single;
        public KavexEngine.Object[] many;
        public ReferenceHolder nested;
        public List<ReferenceHolder> holders;
    }

    // Engine records read by the type-tree-checked reader.
    [Serializable]
    public class RecordFields
    {
        public LayerMask oldMask;
        public LayerMask mask;
        public Rect rect;
        public PropertyName property;
        public int number;
        public Color32 color32;
    }

    // Nested objects at several levels, for reporting them.
    [Serializable]
    public class ReportInner
    {
        public int value;
    }

    [Serializable]
    public class ReportOuter : ISerializationCallbackReceiver
    {
        public ReportInner inner;

        public void OnBeforeSerialize()
        {
            CallLog.Add(this, "OnBeforeSerialize");
        }

        public void OnAfterDeserialize()
        {
            CallLog.Add(this, "OnAfterDeserialize");
        }
    }

    [Serializable]
    public class ReportSample
    {
        public int number;
        public string text;
        public KavexEngine.Object reference;
        public KavexEngine.Object[] references;
        public ReportOuter outer;
        public List<ReportInner> leaves;
    }

    // Curves and gradients, alone and in an array.
    [Serializable]
    public class CurveFields
    {
        public AnimationCurve curve;
        public Gradient gradient;
        public AnimationCurve[] curves;
        public int after;
    }
}
