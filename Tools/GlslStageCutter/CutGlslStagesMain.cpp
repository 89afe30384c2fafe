// kavex-cut-glsl-stages <program.glsl> <output prefix>
//
// Splits a program's text into its stages as the GL device does before it
// compiles them: the "VERTEX", "FRAGMENT", "GEOMETRY", "DOMAIN" and "HULL"
// blocks in turn, each cut from what the previous cut left; what is left at
// the end is the common text. The vertex and fragment stages are the common
// text followed by their blocks; the geometry, domain and hull stages get
// the common text in front only when their block holds at least 3
// characters. A stage whose blocks hold nothing is left out. Each stage
// is trimmed of spaces, line feeds and tabs at both
// ends, and each non-empty one is written to <prefix>.<stage> (vert, frag,
// geom, tese, tesc), its path printed on a line. Exit status 1 when the
// input cannot be read or an output cannot be written.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Runtime/GfxDevice/GLSLUtilities.h"

namespace
{
struct GlslStage
{
    const char* define;
    const char* extension;
    bool alwaysWithCommon;
};

const GlslStage kGlslStages[] = {
    {"VERTEX", "vert", true},  {"FRAGMENT", "frag", true}, {"GEOMETRY", "geom", false},
    {"DOMAIN", "tese", false}, {"HULL", "tesc", false},
};
const int kGlslStageCount = sizeof(kGlslStages) / sizeof(kGlslStages[0]);

std::string TrimGlslStage(const std::string& text)
{
    const char* const kSpace = " \n\t";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s <program.glsl> <output prefix>\n", argv[0]);
        return 1;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input)
    {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream contents;
    contents << input.rdbuf();
    const std::string text = contents.str();

    core::string rest(text.c_str(), text.size());
    core::string blocks[kGlslStageCount];
    for (int stage = 0; stage < kGlslStageCount; ++stage)
        blocks[stage] = glsl::ExtractDefineBlock(kGlslStages[stage].define, rest, &rest);
    const std::string common(rest.c_str(), rest.size());

    for (int stage = 0; stage < kGlslStageCount; ++stage)
    {
        const std::string block(blocks[stage].c_str(), blocks[stage].size());
        // A stage with no code of its own is not in the program.
        if (TrimGlslStage(block).empty())
            continue;
        const bool withCommon = kGlslStages[stage].alwaysWithCommon || block.size() >= 3;
        const std::string source = TrimGlslStage(withCommon ? common + block : block);
        if (source.empty())
            continue;
        const std::string path = std::string(argv[2]) + "." + kGlslStages[stage].extension;
        std::ofstream output(path, std::ios::binary);
        output << source << "\n";
        if (!output)
        {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        printf("%s\n", path.c_str());
    }
    return 0;
}
