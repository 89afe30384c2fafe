using System;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // The managed face of an engine object. The native side finds its object
    // through the first field, so m_CachedPtr must stay the first instance
    // field of this class: it then lies right after the object header (16
    // bytes on 64-bit) in every derived class too. The engine writes it when
    // it ties a wrapper to its object and clears it when the object goes.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        internal IntPtr m_CachedPtr;
    }

    public class Component : Object
    {
    }

    public class Behaviour : Component
    {
    }

    public sealed class GameObject : Object
    {
    }

    public class Transform : Component
    {
    }

    // The built-in resources the engine hands to scripts.
    public sealed class Mesh : Object
    {
    }

    public class Material : Object
    {
    }
}
