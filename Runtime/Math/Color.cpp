#include "Runtime/Math/Color.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/Word.h"

ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin)
{
    const float t = kelvin < 1000.0f ? 1.0f : std::min(kelvin, 40000.0f) / 1000.0f;
    const float t2 = t * t;
    const float kKnee = 6.57f;

    float red, green, blue;
    if (t < kKnee)
    {
        red = 1.0f;
        green = (111.543f * t2 + (414.271f * t - 399.809f)) / (84.7356f * t2 + (164.143f * t + 2779.24f));
    }
    else
    {
        red = (0.000633715f * t2 + (0.216422f * t + 1.35651f)) / (0.918711f * t - 3.24223f);
        green = (0.689955f * t2 + (734.616f * t + 1370.38f)) / (1699.87f * t - 4625.69f);
    }
    // At exactly the knee blue still takes the lower formula.
    if (t > kKnee)
        blue = 1.0f;
    else
        blue = (183.62f * t2 + (348.963f - 523.53f * t)) / (78.8614f * t2 + (2848.82f - 214.52f * t));

    return ColorRGBAf(clamp01(red), clamp01(green), clamp01(blue), 1.0f);
}

namespace
{
struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};

// Compared in this order; "gray" is deliberately not a name.
const NamedColor kNamedColors[] = {
    {"red", 255, 0, 0},       {"cyan", 0, 255, 255},     {"blue", 0, 0, 255},        {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128}, {"yellow", 255, 255, 0},  {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255}, {"white", 255, 255, 255},  {"silver", 192, 192, 192},  {"grey", 128, 128, 128},
    {"black", 0, 0, 0},       {"orange", 255, 165, 0},   {"brown", 165, 42, 42},     {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},     {"olive", 128, 128, 0},    {"navy", 0, 0, 128},        {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},    {"magenta", 255, 0, 255},
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
} // namespace

bool TryParseHtmlColor(const core::string& text, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    const size_t length = text.length();
    const char* characters = text.c_str();

    if (length == 0 || characters[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (StrICmp(characters, named.name) == 0)
            {
                out = ColorRGBA32(named.r, named.g, named.b, 255);
                return true;
            }
        }
        return false;
    }

    if (length > 9)
        return false;
    for (size_t i = 1; i < length; ++i)
        if (!IsHexDigit(characters[i]))
            return false;

    uint8_t bytes[4] = {255, 255, 255, 255};
    if (length == 4 || length == 5)
    {
        // #F0A is #FF00AA: every digit written twice.
        char doubled[8];
        for (size_t i = 1; i < length; ++i)
        {
            doubled[2 * (i - 1)] = characters[i];
            doubled[2 * (i - 1) + 1] = characters[i];
        }
        HexStringToBytes(doubled, length - 1, bytes);
    }
    else if (length == 7 || length == 9)
    {
        HexStringToBytes(characters + 1, (length - 1) / 2, bytes);
    }
    else
    {
        return false;
    }
    out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

ColorRGBA32 EncodeRGBM(const ColorRGBAf& c, RGBMRanges range)
{
    const float k = 1.0f / static_cast<float>(range);
    const float r = c.r * k;
    const float g = c.g * k;
    const float b = c.b * k;
    // 0.02 is the smallest multiplier stored; it is rounded up to the byte grid.
    float m = std::max(std::max(r, g), std::max(b, 0.02f));
    m = std::ceil(m * 255.0f) / 255.0f;
    return ColorRGBA32(NormalizedToByte(r / m), NormalizedToByte(g / m), NormalizedToByte(b / m),
                       NormalizedToByte(m));
}

ColorRGBAf DecodeRGBM(const ColorRGBA32& c, RGBMRanges range)
{
    const float s = static_cast<float>(c.a * static_cast<int>(range)) / 65025.0f;
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, 1.0f);
}

unsigned DecodeRGBMChannel(unsigned pixel, unsigned multiplier, unsigned mask, unsigned char shift)
{
    const unsigned value = (pixel & mask) >> shift;
    const unsigned decoded = (value * multiplier) / 510u;
    return std::min(decoded, 255u) << shift;
}
