using System;

namespace KavexEngine
{
    // The parameter classes of the engine callbacks whose signatures the host
    // checks when it builds a class's method table, and the attribute that
    // marks remote-procedure-call methods. They carry no data here.

    public sealed class RenderTexture : Object
    {
    }

    public sealed class BitStream
    {
    }

    public struct NetworkMessageInfo
    {
        public double timestamp;
    }

    [AttributeUsage(AttributeTargets.Method, AllowMultiple = true)]
    public sealed class RPC : Attribute
    {
    }
}
