using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // One colour key of a gradient: its alpha is not used (the alpha keys
    // hold the alphas). 20 bytes, the engine's record.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct GradientColorKey
    {
        public Color color;
        public float time;

        public GradientColorKey(Color col, float time)
        {
            color = col;
            this.time = time;
        }
    }

    // One alpha key of a gradient. 8 bytes, the engine's record.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct GradientAlphaKey
    {
        public float alpha;
        public float time;

        public GradientAlphaKey(float alpha, float time)
        {
            this.alpha = alpha;
            this.time = time;
        }
    }

    // How a gradient joins its keys: blended, or each key held up to its
    // time. Any other value reads as fixed.
    public enum GradientMode
    {
        Blend = 0,
        Fixed = 1,
    }

    // Up to eight colour keys and eight alpha keys over [0, 1]. Its times are
    // kept as 16-bit fractions, so a time reads back rounded to 1/65535.
    // Usable from any thread, but not from two at once.
    public sealed partial class Gradient
    {
        // The colour at a time, clamped to [0, 1].
        public Color Evaluate(float time)
        {
            Color result;
            INTERNAL_CALL_Evaluate(this, time, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Evaluate(Gradient self, float time, out Color value);

        // At most eight; a longer or null array is refused with an error and
        // the gradient kept. The colours read back with alpha 1.
        public extern GradientColorKey[] colorKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern GradientAlphaKey[] alphaKeys
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern GradientMode mode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Both key sets at once; nothing changes unless both are valid.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetKeys(GradientColorKey[] colorKeys, GradientAlphaKey[] alphaKeys);
    }
}
