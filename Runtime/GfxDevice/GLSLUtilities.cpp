#include "Runtime/GfxDevice/GLSLUtilities.h"

#include <cstring>

namespace glsl
{
namespace
{
const char kGlslBlockEnd[] = "#endif";
const size_t kGlslBlockEndLength = sizeof(kGlslBlockEnd) - 1;
const char kGlslNestedOpening[] = "#if";

bool IsGlslTagSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

// The position of the "#endif" that closes a block whose body starts at
// bodyStart, or npos when the block is unterminated.
size_t FindGlslBlockEnd(const core::string& source, size_t bodyStart)
{
    int depth = 1;
    size_t scan = bodyStart;
    for (;;)
    {
        const size_t end = source.find(kGlslBlockEnd, scan);
        if (end == core::string::npos)
            return core::string::npos;
        const size_t opening = source.find(kGlslNestedOpening, scan);
        if (opening != core::string::npos && opening < end)
        {
            ++depth;
            scan = opening + sizeof(kGlslNestedOpening) - 1;
            continue;
        }
        if (--depth == 0)
            return end;
        scan = end + kGlslBlockEndLength;
    }
}
} // namespace

core::string ExtractDefineBlock(const core::string& defineName, const core::string& source, core::string* remainder)
{
    core::string result(source.get_memory_label());
    core::string rest(remainder != nullptr ? remainder->get_memory_label() : source.get_memory_label());
    core::string tag("#ifdef ", source.get_memory_label());
    tag += defineName;

    // Where the remainder's next piece starts: the start of the source, then
    // the second character after each block's "#endif".
    size_t kept = 0;
    size_t search = 0;
    bool found = false;
    for (;;)
    {
        const size_t opening = source.find(tag, search);
        if (opening == core::string::npos)
            break;
        const size_t bodyStart = opening + tag.size();
        if (bodyStart >= source.size() || !IsGlslTagSpace(source.c_str()[bodyStart]))
        {
            search = bodyStart;
            continue;
        }
        const size_t end = FindGlslBlockEnd(source, bodyStart);
        if (end == core::string::npos)
            break;
        found = true;
        result.append(source.c_str() + bodyStart, end - bodyStart);
        if (remainder != nullptr && opening > kept)
            rest.append(source.c_str() + kept, opening - kept);
        kept = end + kGlslBlockEndLength + 1;
        search = end + kGlslBlockEndLength;
    }

    if (remainder != nullptr)
    {
        if (!found)
            rest.assign(source);
        else if (kept < source.size())
            rest.append(source.c_str() + kept, source.size() - kept);
        // Assigned last: remainder may be the source itself.
        remainder->assign(rest);
    }
    return result;
}

bool IsShaderParameterArray(const char* name, size_t length, int arraySize, bool* endsWithFirstIndex)
{
    const bool firstIndex = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (endsWithFirstIndex != nullptr)
        *endsWithFirstIndex = firstIndex;
    return firstIndex || arraySize > 1;
}
} // namespace glsl
