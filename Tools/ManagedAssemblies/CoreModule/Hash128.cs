using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // A 128-bit hash: four words whose bytes, in memory order, print as 32
    // lower-case hexadecimal digits.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Hash128
    {
        uint m_u32_0;
        uint m_u32_1;
        uint m_u32_2;
        uint m_u32_3;

        public Hash128(uint u32_0, uint u32_1, uint u32_2, uint u32_3)
        {
            m_u32_0 = u32_0;
            m_u32_1 = u32_1;
            m_u32_2 = u32_2;
            m_u32_3 = u32_3;
        }

        public bool isValid
        {
            get { return m_u32_0 != 0 || m_u32_1 != 0 || m_u32_2 != 0 || m_u32_3 != 0; }
        }

        public override string ToString()
        {
            return Internal_Hash128ToString(m_u32_0, m_u32_1, m_u32_2, m_u32_3);
        }

        // Byte i from the digits 2i and 2i+1, for the whole pairs the text
        // holds (at most 16); the other bytes are 0.
        public static Hash128 Parse(string hashString)
        {
            Hash128 result;
            INTERNAL_CALL_Parse(hashString, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Parse(string hashString, out Hash128 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_Hash128ToString(uint u32_0, uint u32_1, uint u32_2, uint u32_3);
    }

    // Writes lines of script output to the player's console log.
    public sealed partial class KavexLogWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToKavexLog(string s);
    }

    // The global event queue of players that have one; this one has none.
    public sealed partial class KavexEventQueueSystem
    {
        public static IntPtr GetGlobalEventQueue()
        {
            IntPtr result;
            INTERNAL_CALL_GetGlobalEventQueue(out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetGlobalEventQueue(out IntPtr value);
    }
}
