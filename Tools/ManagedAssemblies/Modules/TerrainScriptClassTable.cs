using System;

// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine
{
    public sealed partial class Terrain : Behaviour
    {
        // The terrain's data, as the engine reads it.
        TerrainData GetTerrainDataInternal()
        {
            return null;
        }
    }

    public sealed partial class TerrainData : Object
    {
        int GetAlphamapResolutionInternal()
        {
            return 0;
        }
    }
}
