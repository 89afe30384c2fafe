#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{
struct KeywordTable
{
    std::mutex mutex;
    std::vector<std::string> names;
};

// Built on first use, never destroyed: keywords may be asked for from static
// constructors and destructors.
KeywordTable& GetKeywordTable()
{
    static KeywordTable* table = new KeywordTable();
    return *table;
}

bool IsKeywordIndex(int index)
{
    return index >= 0 && index < keywords::kMaxShaderKeywords;
}
} // namespace

namespace keywords
{
int Create(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return kInvalidKeyword;
    KeywordTable& table = GetKeywordTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (size_t i = 0; i < table.names.size(); ++i)
        if (table.names[i] == name)
            return static_cast<int>(i);
    if (table.names.size() >= static_cast<size_t>(kMaxShaderKeywords))
        return kInvalidKeyword;
    table.names.push_back(name);
    return static_cast<int>(table.names.size() - 1);
}

const char* GetName(int index)
{
    KeywordTable& table = GetKeywordTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return index >= 0 && static_cast<size_t>(index) < table.names.size() ? table.names[index].c_str() : nullptr;
}
} // namespace keywords

void ShaderKeywordSet::Enable(int index)
{
    if (IsKeywordIndex(index))
        m_Bits[index / 32] |= 1u << (index % 32);
}

void ShaderKeywordSet::Disable(int index)
{
    if (IsKeywordIndex(index))
        m_Bits[index / 32] &= ~(1u << (index % 32));
}

bool ShaderKeywordSet::IsEnabled(int index) const
{
    return IsKeywordIndex(index) && (m_Bits[index / 32] & (1u << (index % 32))) != 0;
}

void ShaderKeywordSet::Reset()
{
    memset(m_Bits, 0, sizeof(m_Bits));
}

int ShaderKeywordSet::Count() const
{
    int count = 0;
    for (uint32_t word : m_Bits)
        count += __builtin_popcount(word);
    return count;
}

bool ShaderKeywordSet::Intersects(const ShaderKeywordSet& other) const
{
    for (int i = 0; i < kWordCount; ++i)
        if ((m_Bits[i] & other.m_Bits[i]) != 0)
            return true;
    return false;
}

void ShaderKeywordSet::Union(const ShaderKeywordSet& other)
{
    for (int i = 0; i < kWordCount; ++i)
        m_Bits[i] |= other.m_Bits[i];
}
