#pragma once

// Two-dimensional gradient noise: Ken Perlin's improved noise (2002) on the
// plane z = 0, over the magnitudes of the coordinates, so the noise is
// mirrored about both axes. A pure function of its arguments: any thread.
//
// The result is 0 on every integer lattice point and lies in about -1 to 1;
// callers that want [0, 1] use (Noise + 0.69) / 1.483. Coordinates whose
// magnitude reaches 2^31 would overflow the lattice index: they read as
// lattice point 0, so no input reads outside the hash table.
class PerlinNoise
{
public:
    static float Noise(float x, float y);
};
