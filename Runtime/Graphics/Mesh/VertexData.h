#pragma once

#include <cstdint>
#include <cstring>

// The vertex layout types that devices read: eight shader channels, each
// stored in a stream at an offset in a component format and count. This is
// the least form the device layer needs (a channel layout as a map key);
// the mesh subsystem completes it with the layout engine and the data
// container.

enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTexCoord2,
    kShaderChannelTexCoord3,
    kShaderChannelTangent,
    kShaderChannelCount
};

// Bit i for channel i; bits 0 to 7 only.
typedef uint32_t ShaderChannelMask;

enum VertexFormat : uint8_t
{
    kVertexFormatFloat = 0,
    kVertexFormatFloat16,
    kVertexFormatColor,
    kVertexFormatUNorm8,
    kVertexFormatSNorm8,
    kVertexFormatUNorm16,
    kVertexFormatSNorm16,
    kVertexFormatUInt8,
    kVertexFormatSInt8,
    kVertexFormatUInt16,
    kVertexFormatSInt16,
    kVertexFormatUInt32,
    kVertexFormatSInt32,
    kVertexFormatCount
};

// One channel of a vertex block; all four bytes zero is the absent channel.
struct ChannelInfo
{
    uint8_t stream;    // 0 to 3
    uint8_t offset;    // bytes into the stream's vertex
    uint8_t format;    // VertexFormat
    uint8_t dimension; // components; 0: absent

    bool IsValid() const { return dimension != 0; }
};
static_assert(sizeof(ChannelInfo) == 4, "a channel is four bytes");

// The eight channels of a vertex block, copied; ordered by the bytes of the
// records (a memory comparison of the whole array), so that it keys maps of
// vertex declarations.
class VertexChannelsInfo
{
public:
    VertexChannelsInfo() { std::memset(m_Channels, 0, sizeof(m_Channels)); }
    explicit VertexChannelsInfo(const ChannelInfo (&channels)[kShaderChannelCount])
    {
        std::memcpy(m_Channels, channels, sizeof(m_Channels));
    }

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    ChannelInfo& GetChannel(int channel) { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }

    bool operator<(const VertexChannelsInfo& other) const
    {
        return std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) < 0;
    }
    bool operator==(const VertexChannelsInfo& other) const
    {
        return std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0;
    }

private:
    ChannelInfo m_Channels[kShaderChannelCount];
};
