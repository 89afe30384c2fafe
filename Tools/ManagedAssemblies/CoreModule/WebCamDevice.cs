using System.Runtime.InteropServices;

namespace KavexEngine
{
    // A capture device as the web camera texture lists it. The native side
    // fills the fields in this order (a string reference, then the flags).
    [StructLayout(LayoutKind.Sequential)]
    public struct WebCamDevice
    {
        internal string m_Name;
        internal int m_Flags;

        public string name { get { return m_Name; } }
        public bool isFrontFacing { get { return (m_Flags & 1) == 1; } }
    }
}
