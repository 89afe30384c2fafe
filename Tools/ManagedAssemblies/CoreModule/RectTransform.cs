using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // What a driving object controls of a rect transform, as bits.
    [Flags]
    public enum DrivenTransformProperties
    {
        None = 0,
        AnchoredPositionX = 2,
        AnchoredPositionY = 4,
        AnchorMinX = 256,
        AnchorMinY = 512,
        AnchorMaxX = 1024,
        AnchorMaxY = 2048,
        SizeDeltaX = 4096,
        SizeDeltaY = 8192,
        PivotX = 16384,
        PivotY = 32768
    }

    // Records the properties a layout drives; the player records nothing.
    public partial struct DrivenRectTransformTracker
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool CanRecordModifications();
    }

    // The transform of user-interface objects: a rectangle laid out in the
    // parent's by anchors, an anchored position, a size delta and a pivot.
    // Setting a value lays the rectangle and its children out again, unless
    // the value lies within ten units in the last place of the stored one.
    public sealed partial class RectTransform : Transform
    {
        public Rect rect
        {
            get
            {
                Rect value;
                INTERNAL_get_rect(out value);
                return value;
            }
        }

        public Vector2 anchorMin
        {
            get
            {
                Vector2 value;
                INTERNAL_get_anchorMin(out value);
                return value;
            }
            set { INTERNAL_set_anchorMin(ref value); }
        }

        public Vector2 anchorMax
        {
            get
            {
                Vector2 value;
                INTERNAL_get_anchorMax(out value);
                return value;
            }
            set { INTERNAL_set_anchorMax(ref value); }
        }

        public Vector2 anchoredPosition
        {
            get
            {
                Vector2 value;
                INTERNAL_get_anchoredPosition(out value);
                return value;
            }
            set { INTERNAL_set_anchoredPosition(ref value); }
        }

        public Vector2 sizeDelta
        {
            get
            {
                Vector2 value;
                INTERNAL_get_sizeDelta(out value);
                return value;
            }
            set { INTERNAL_set_sizeDelta(ref value); }
        }

        public Vector2 pivot
        {
            get
            {
                Vector2 value;
                INTERNAL_get_pivot(out value);
                return value;
            }
            set { INTERNAL_set_pivot(ref value); }
        }

        public extern Object drivenByObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern DrivenTransformProperties drivenProperties
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rect(out Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchorMin(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchorMin(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchorMax(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchorMax(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_anchoredPosition(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_anchoredPosition(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_sizeDelta(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_sizeDelta(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_pivot(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_pivot(ref Vector2 value);
    }
}
