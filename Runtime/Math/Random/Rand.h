#pragma once

#include <cstdint>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Simd/vec-math.h"

// The whole future of a stream. Exchanged between nodes as these four words
// in this order, native byte order, nothing between them.
struct RandState
{
    uint32_t x, y, z, w;
};
static_assert(sizeof(RandState) == 16, "RandState is exchanged as four 32-bit words");

// Marsaglia's xorshift128, seeded from one 32-bit number. A plain value:
// copying it duplicates the stream. Not for use from two threads at once.
class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed, then each further word is 1812433253 times the previous plus
    // one; never the all-zero state, which would be a fixed point.
    void SetSeed(uint32_t seed)
    {
        m_State.x = seed;
        m_State.y = 1812433253u * m_State.x + 1u;
        m_State.z = 1812433253u * m_State.y + 1u;
        m_State.w = 1812433253u * m_State.z + 1u;
    }
    // The first state word: the seed only until the first draw.
    uint32_t GetSeed() const { return m_State.x; }

    const RandState& GetState() const { return m_State; }
    void SetState(const RandState& state) { m_State = state; }

    uint32_t Get()
    {
        const uint32_t t = m_State.x ^ (m_State.x << 11);
        m_State.x = m_State.y;
        m_State.y = m_State.z;
        m_State.z = m_State.w;
        m_State.w = m_State.w ^ (m_State.w >> 19) ^ t ^ (t >> 8);
        return m_State.w;
    }

    // The low 23 bits as k / 8388607: both 0 and 1 can come out. The factor
    // is the float nearest 1/8388607 (0x34000001), multiplied in single precision.
    static float GetFloatFromInt(uint32_t value)
    {
        return static_cast<float>(value & 0x007FFFFFu) * BitsAsFloat(0x34000001u);
    }
    float GetFloat() { return GetFloatFromInt(Get()); }

    // The top byte of a draw.
    static uint8_t GetByteFromInt(uint32_t value) { return static_cast<uint8_t>(value >> 24); }
    uint8_t GetByte() { return GetByteFromInt(Get()); }

private:
    RandState m_State;
};

// Four Rand streams side by side, structure of arrays: the four lanes' x
// words, then the y, z and w words. Lane k draws exactly what a Rand in the
// same state draws. The lanes hold 32-bit unsigned words in math::int4; all
// shifts to the right are logical.
class RandN
{
public:
    // Lane k is seeded as Rand::SetSeed does with s + 367 k, s being the
    // first lane of seed.
    void SetSeed(const math::int1& seed)
    {
        m_X = math::int4(int(seed)) + math::int4(0, 367, 734, 1101);
        m_Y = math::int4(int(1812433253u)) * m_X + math::int4(1);
        m_Z = math::int4(int(1812433253u)) * m_Y + math::int4(1);
        m_W = math::int4(int(1812433253u)) * m_Z + math::int4(1);
    }

    // Puts every lane in a chosen state.
    void SetLaneStates(const RandState (&states)[4])
    {
        alignas(16) uint32_t words[4][4];
        for (int k = 0; k < 4; ++k)
        {
            words[0][k] = states[k].x;
            words[1][k] = states[k].y;
            words[2][k] = states[k].z;
            words[3][k] = states[k].w;
        }
        m_X = math::int4(_mm_load_si128(reinterpret_cast<const __m128i*>(words[0])));
        m_Y = math::int4(_mm_load_si128(reinterpret_cast<const __m128i*>(words[1])));
        m_Z = math::int4(_mm_load_si128(reinterpret_cast<const __m128i*>(words[2])));
        m_W = math::int4(_mm_load_si128(reinterpret_cast<const __m128i*>(words[3])));
    }
    RandState GetLaneState(int lane) const
    {
        alignas(16) uint32_t words[4][4];
        _mm_store_si128(reinterpret_cast<__m128i*>(words[0]), m_X.p);
        _mm_store_si128(reinterpret_cast<__m128i*>(words[1]), m_Y.p);
        _mm_store_si128(reinterpret_cast<__m128i*>(words[2]), m_Z.p);
        _mm_store_si128(reinterpret_cast<__m128i*>(words[3]), m_W.p);
        return RandState{words[0][lane], words[1][lane], words[2][lane], words[3][lane]};
    }

    // One step of every lane; returns the four new w words.
    math::int4 Get()
    {
        const math::int4 t = m_X ^ (m_X << 11);
        m_X = m_Y;
        m_Y = m_Z;
        m_Z = m_W;
        m_W = m_W ^ math::shiftRightLogical(m_W, 19) ^ t ^ math::shiftRightLogical(t, 8);
        return m_W;
    }

    // Lane by lane exactly Rand::GetFloatFromInt.
    static math::float4 GetFloatFromInt(const math::int4& value)
    {
        return math::convert_float4(value & math::int4(0x007FFFFF)) * math::float4(BitsAsFloat(0x34000001u));
    }
    // Lane by lane exactly Rand::GetByteFromInt: the top byte.
    static math::int4 GetByteFromInt(const math::int4& value) { return math::shiftRightLogical(value, 24); }

private:
    math::int4 m_X, m_Y, m_Z, m_W;
};

inline float Random01(Rand& r)
{
    return r.GetFloat();
}

// A value between min and max, both ends included; min > max is allowed.
// The two products are rounded apart, so equal ends may give a float one
// unit away from them.
inline float RangedRandom(Rand& r, float min, float max)
{
    const float t = r.GetFloat();
    return (1.0f - t) * max + t * min;
}

// min < max: [min, max - 1]; max < min: [max + 1, min]; equal: min without a
// draw. The span is unsigned, so the whole 32-bit range works.
inline int RangedRandom(Rand& r, int min, int max)
{
    if (min < max)
    {
        const uint32_t span = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
        return static_cast<int>(static_cast<uint32_t>(min) + r.Get() % span);
    }
    if (max < min)
    {
        const uint32_t span = static_cast<uint32_t>(min) - static_cast<uint32_t>(max);
        return static_cast<int>(static_cast<uint32_t>(min) - r.Get() % span);
    }
    return min;
}

// The generator that game scripts share, seeded from the clock at start-up.
// Main thread only.
Rand& GetScriptingRand();
