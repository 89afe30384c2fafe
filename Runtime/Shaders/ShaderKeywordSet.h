#pragma once

#include <cstdint>

// Shader keywords as bit indices: each keyword name is registered once in a
// process-wide table and known by its index, and a keyword set is a bit set
// over those indices. This is the least form the plugin interface needs
// (create a keyword, set and compare bits); the shader subsystem completes
// it with the built-in keywords and the variant matching.
namespace keywords
{
enum
{
    kMaxShaderKeywords = 256
};
// A keyword index that no name has.
const int kInvalidKeyword = -1;

// The index of the keyword, registering it when it is new; the same name
// always gives the same index. kInvalidKeyword for a null or empty name and
// once the table holds kMaxShaderKeywords names. Any thread.
int Create(const char* name);
// The name of a registered index; null for any other.
const char* GetName(int index);
} // namespace keywords

// kMaxShaderKeywords bits, bit n in word n / 32 at position n % 32.
class ShaderKeywordSet
{
public:
    enum
    {
        kWordCount = keywords::kMaxShaderKeywords / 32
    };

    // Out-of-range indices are ignored.
    void Enable(int index);
    void Disable(int index);
    bool IsEnabled(int index) const;
    void Reset();
    // The number of bits set.
    int Count() const;
    bool Intersects(const ShaderKeywordSet& other) const;
    void Union(const ShaderKeywordSet& other);
    uint32_t Word(int word) const { return m_Bits[word]; }

private:
    uint32_t m_Bits[kWordCount] = {};
};
