using System;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // A 128-bit version hash, laid out as the engine's: four 32-bit words.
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

        // The 32 hex digits of the 16 bytes, in memory order.
        public override string ToString()
        {
            uint[] words = { m_u32_0, m_u32_1, m_u32_2, m_u32_3 };
            System.Text.StringBuilder text = new System.Text.StringBuilder(32);
            foreach (uint word in words)
                for (int b = 0; b < 4; ++b)
                    text.Append(((word >> (8 * b)) & 0xff).ToString("x2"));
            return text.ToString();
        }
    }
}
