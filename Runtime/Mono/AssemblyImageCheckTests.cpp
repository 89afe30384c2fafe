#include "Runtime/Mono/AssemblyImageCheck.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Mono/AssemblyImageCheckCode.h"

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemTestFixture.h"

namespace
{
// Assemblies the build makes: the native tests' scripts, the demo's game
// scripts and engine modules, and the class library copied beside them.
const char* const kImageCheckAssemblies[] = {
    "TestAssemblies/Assembly-CSharp-NativeTests.dll",
    "Data/Managed/Assembly-CSharp.dll",
    "Data/Managed/KavexEngine.CoreModule.dll",
    "Data/Managed/KavexEngine.dll",
    "Data/Managed/mscorlib.dll",
    "Data/Managed/System.dll",
};

core::string ImageCheckAssemblyPath(const char* relative)
{
    return AppendPathName(GetFileSystem().GetApplicationFolder(), relative);
}

std::string ReadImageCheckAssembly(const char* relative)
{
    core::string bytes;
    ReadStringFromFile(bytes, ImageCheckAssemblyPath(relative));
    return std::string(bytes.c_str(), bytes.size());
}

uint32_t Get32(const std::string& image, size_t at)
{
    uint32_t value = 0;
    memcpy(&value, image.data() + at, 4);
    return value;
}

void Put32(std::string& image, size_t at, uint32_t value)
{
    memcpy(&image[at], &value, 4);
}

void Put16(std::string& image, size_t at, uint16_t value)
{
    memcpy(&image[at], &value, 2);
}

// Where the structures of a real image lie, found by a walk of this test's
// own over an image that is known to be intact.
struct ImageLayout
{
    struct Stream
    {
        size_t headerAt; // the stream header, in the file
        std::string name;
        uint32_t offset, size;
    };
    size_t peAt = 0, optionalAt = 0, sectionsAt = 0, cliDirectoryAt = 0, cliAt = 0, metadataAt = 0;
    uint32_t metadataSize = 0;
    size_t streamCountAt = 0;
    std::vector<Stream> streams;
    size_t tablesAt = 0; // the tables stream, in the file

    explicit ImageLayout(const std::string& image)
    {
        peAt = Get32(image, 0x3C);
        optionalAt = peAt + 24;
        const uint16_t optionalSize = static_cast<uint16_t>(Get32(image, peAt + 20) & 0xFFFF);
        sectionsAt = optionalAt + optionalSize;
        const bool plus = (Get32(image, optionalAt) & 0xFFFF) == 0x20B;
        cliDirectoryAt = optionalAt + (plus ? 112 : 96) + 14 * 8;
        cliAt = FileOffset(image, Get32(image, cliDirectoryAt));
        metadataAt = FileOffset(image, Get32(image, cliAt + 8));
        metadataSize = Get32(image, cliAt + 12);
        const uint32_t versionLength = Get32(image, metadataAt + 12);
        streamCountAt = metadataAt + 16 + versionLength + 2;
        const uint16_t count = static_cast<uint16_t>(Get32(image, streamCountAt) & 0xFFFF);
        size_t at = streamCountAt + 2;
        for (uint16_t s = 0; s < count; ++s)
        {
            Stream stream;
            stream.headerAt = at;
            stream.offset = Get32(image, at);
            stream.size = Get32(image, at + 4);
            stream.name = image.c_str() + at + 8;
            streams.push_back(stream);
            at += 8 + ((stream.name.size() + 4) & ~size_t(3));
            if (stream.name == "#~" || stream.name == "#-")
                tablesAt = metadataAt + stream.offset;
        }
    }
    size_t FileOffset(const std::string& image, uint32_t rva) const
    {
        const uint16_t count = static_cast<uint16_t>(Get32(image, peAt + 6) & 0xFFFF);
        for (uint16_t i = 0; i < count; ++i)
        {
            const size_t section = sectionsAt + i * 40;
            const uint32_t va = Get32(image, section + 12);
            if (rva >= va && rva - va < Get32(image, section + 16))
                return Get32(image, section + 20) + (rva - va);
        }
        return 0;
    }
    const Stream& Named(const char* name) const
    {
        for (const Stream& stream : streams)
            if (stream.name == name)
                return stream;
        return streams.front();
    }
    // The first rows of the tables the damages below edit, found from the
    // schema's first tables (no FieldPtr or MethodPtr in these images).
    struct Rows
    {
        size_t module, typeRef, typeDef, methodDef;
        size_t stringWidth, typeDefSize, methodDefSize;
        uint32_t typeRefCount, typeDefCount, methodCount;
    };
    Rows FirstRows(const std::string& image) const
    {
        const uint8_t heapSizes = static_cast<uint8_t>(image[tablesAt + 6]);
        const uint64_t valid = Get32(image, tablesAt + 8) | (uint64_t(Get32(image, tablesAt + 12)) << 32);
        uint32_t rows[64] = {};
        size_t at = tablesAt + 24;
        for (int t = 0; t < 64; ++t)
            if ((valid >> t) & 1)
            {
                rows[t] = Get32(image, at);
                at += 4;
            }
        if (heapSizes & 0x40)
            at += 4;
        const size_t sw = (heapSizes & 1) ? 4 : 2, gw = (heapSizes & 2) ? 4 : 2, bw = (heapSizes & 4) ? 4 : 2;
        auto index = [&](int table) { return rows[table] > 0xFFFF ? size_t(4) : size_t(2); };
        const size_t typeDefOrRef = (rows[1] >= (1u << 14) || rows[2] >= (1u << 14) || rows[27] >= (1u << 14)) ? 4 : 2;
        const size_t resolutionScope =
            (rows[0] >= (1u << 14) || rows[26] >= (1u << 14) || rows[35] >= (1u << 14) || rows[1] >= (1u << 14)) ? 4
                                                                                                                 : 2;
        Rows first;
        first.typeRefCount = rows[1];
        first.typeDefCount = rows[2];
        first.methodCount = rows[6];
        first.stringWidth = sw;
        first.module = at;
        first.typeRef = first.module + rows[0] * (2 + sw + 3 * gw);
        first.typeDef = first.typeRef + rows[1] * (resolutionScope + 2 * sw);
        first.typeDefSize = 4 + 2 * sw + typeDefOrRef + index(4) + index(6);
        first.methodDef = first.typeDef + rows[2] * first.typeDefSize + rows[4] * (2 + sw + bw);
        first.methodDefSize = 8 + sw + bw + index(8);
        return first;
    }
    // The file offset of a present table's row count.
    size_t RowCountAt(const std::string& image, int table) const
    {
        const uint64_t valid = Get32(image, tablesAt + 8) | (uint64_t(Get32(image, tablesAt + 12)) << 32);
        size_t at = tablesAt + 24;
        for (int t = 0; t < table; ++t)
            if ((valid >> t) & 1)
                at += 4;
        return at;
    }
};

const int kTypeDefTable = 2;

struct Damage
{
    const char* name;
    AssemblyImageFault expected;
    void (*apply)(std::string& image, const ImageLayout& layout);
    // Whether the image has what the damage edits; null: every image.
    bool (*applies)(const std::string& image, const ImageLayout& layout) = nullptr;
};

// The image cut at offset `at`: below the headers' least size the size is
// wrong before any header is looked at.
AssemblyImageFault FaultOfCut(size_t at, AssemblyImageFault past)
{
    return at < kMinAssemblyFileSize ? kAssemblyFileSize : past;
}

const Damage kDamages[] = {
    {"MZ signature broken", kAssemblyNoDosSignature, [](std::string& image, const ImageLayout&) { image[1] = 'X'; }},
    {"e_lfanew past the end", kAssemblyPeHeaderOutsideFile,
     [](std::string& image, const ImageLayout&) { Put32(image, 0x3C, static_cast<uint32_t>(image.size() - 8)); }},
    {"e_lfanew at 0xffffffff", kAssemblyPeHeaderOutsideFile,
     [](std::string& image, const ImageLayout&) { Put32(image, 0x3C, 0xFFFFFFFFu); }},
    {"PE signature broken", kAssemblyNoPeSignature,
     [](std::string& image, const ImageLayout& layout) { image[layout.peAt + 1] = 'F'; }},
    {"optional header magic unknown", kAssemblyOptionalHeader,
     [](std::string& image, const ImageLayout& layout) { Put16(image, layout.optionalAt, 0x30B); }},
    // The PE and COFF headers moved to the last bytes: the optional header
    // has no room after them.
    {"optional header past the end", kAssemblyOptionalHeader,
     [](std::string& image, const ImageLayout& layout)
     {
         const size_t at = image.size() - 24 - 8;
         memmove(&image[at], &image[layout.peAt], 24);
         Put32(image, 0x3C, static_cast<uint32_t>(at));
     }},
    {"no sections", kAssemblySectionTable,
     [](std::string& image, const ImageLayout& layout) { Put16(image, layout.peAt + 6, 0); }},
    // All headers moved to the last bytes: the section table has no room.
    {"section table past the end", kAssemblySectionTable,
     [](std::string& image, const ImageLayout& layout)
     {
         const size_t headers = layout.sectionsAt - layout.peAt;
         const size_t at = image.size() - headers - 20;
         memmove(&image[at], &image[layout.peAt], headers);
         Put32(image, 0x3C, static_cast<uint32_t>(at));
     }},
    {"section raw data past the end", kAssemblySectionOutsideFile,
     [](std::string& image, const ImageLayout& layout)
     { Put32(image, layout.sectionsAt + 20, static_cast<uint32_t>(image.size())); }},
    {"section raw size 0xffffffff", kAssemblySectionOutsideFile,
     [](std::string& image, const ImageLayout& layout) { Put32(image, layout.sectionsAt + 16, 0xFFFFFFFFu); }},
    {"CLI header in no section", kAssemblyCliHeaderNotMapped,
     [](std::string& image, const ImageLayout& layout) { Put32(image, layout.cliDirectoryAt, 0x7FFFFFF0u); }},
    {"CLI directory empty", kAssemblyNoCliDirectory,
     [](std::string& image, const ImageLayout& layout) { Put32(image, layout.cliDirectoryAt + 4, 0); }},
    {"CLI header cb too small", kAssemblyCliHeaderSize,
     [](std::string& image, const ImageLayout& layout) { Put32(image, layout.cliAt, 8); }},
    {"metadata size past its section", kAssemblyMetadataNotMapped,
     [](std::string& image, const ImageLayout& layout) { Put32(image, layout.cliAt + 12, 0xFFFFFFF0u); }},
    {"BSJB signature broken", kAssemblyNoMetadataSignature,
     [](std::string& image, const ImageLayout& layout) { image[layout.metadataAt] = 'b'; }},
    {"version length not 4-aligned", kAssemblyMetadataVersion,
     [](std::string& image, const ImageLayout& layout) { Put32(image, layout.metadataAt + 12, 13); }},
    {"version length past the metadata", kAssemblyMetadataVersion,
     [](std::string& image, const ImageLayout& layout) { Put32(image, layout.metadataAt + 12, 0xFFFFFFFCu); }},
    {"no streams", kAssemblyStreamMissing,
     [](std::string& image, const ImageLayout& layout) { Put16(image, layout.streamCountAt, 0); }},
    {"stream offset past the metadata", kAssemblyStreamOutsideMetadata,
     [](std::string& image, const ImageLayout& layout)
     { Put32(image, layout.Named("#Strings").headerAt, layout.metadataSize); }},
    {"stream size past the metadata", kAssemblyStreamOutsideMetadata,
     [](std::string& image, const ImageLayout& layout)
     { Put32(image, layout.Named("#Strings").headerAt + 4, 0xFFFFFFFFu); }},
    {"stream name unterminated", kAssemblyStreamName,
     [](std::string& image, const ImageLayout& layout)
     {
         const size_t nameAt = layout.streams.back().headerAt + 8;
         for (size_t i = nameAt; i < nameAt + 40 && i < layout.metadataAt + layout.metadataSize; ++i)
             image[i] = 'N';
     }},
    {"tables stream twice", kAssemblyStreamDuplicate,
     [](std::string& image, const ImageLayout& layout)
     { memcpy(&image[layout.Named("#US").headerAt + 8], "#-\0", 4); }},
    {"heap-size flag unknown", kAssemblyHeapSizes,
     [](std::string& image, const ImageLayout& layout) { image[layout.tablesAt + 6] |= 0x08; }},
    {"table past the last marked valid", kAssemblyUnknownTables,
     [](std::string& image, const ImageLayout& layout)
     {
         image[layout.tablesAt + 8 + 5] |= 0x20; /* bit 45 */
     }},
    {"TypeDef rows 0x7fffffff", kAssemblyRowCount,
     [](std::string& image, const ImageLayout& layout)
     { Put32(image, layout.RowCountAt(image, kTypeDefTable), 0x7FFFFFFFu); }},
    {"TypeDef rows 0xffffffff", kAssemblyRowCount,
     [](std::string& image, const ImageLayout& layout)
     { Put32(image, layout.RowCountAt(image, kTypeDefTable), 0xFFFFFFFFu); }},
    {"TypeDef rows 0xffffff", kAssemblyTablesSize,
     [](std::string& image, const ImageLayout& layout)
     { Put32(image, layout.RowCountAt(image, kTypeDefTable), 0xFFFFFFu); }},
    {"Module rows 0", kAssemblyRowCount,
     [](std::string& image, const ImageLayout& layout) { Put32(image, layout.RowCountAt(image, 0), 0); }},
    // The rows: each index is checked against its heap or table.
    {"Module name past the strings heap", kAssemblyHeapIndex,
     [](std::string& image, const ImageLayout& layout)
     {
         const ImageLayout::Rows rows = layout.FirstRows(image);
         if (rows.stringWidth == 2)
             Put16(image, rows.module + 2, 0xFFFF);
         else
             Put32(image, rows.module + 2, 0x7FFFFFFFu);
     }},
    {"TypeRef scope names an AssemblyRef past its rows", kAssemblyRowIndex,
     [](std::string& image, const ImageLayout& layout)
     { Put16(image, layout.FirstRows(image).typeRef, static_cast<uint16_t>((0x3FFF << 2) | 2)); },
     [](const std::string& image, const ImageLayout& layout) { return layout.FirstRows(image).typeRefCount > 0; }},
    {"TypeDef field list running backwards", kAssemblyRowIndex,
     [](std::string& image, const ImageLayout& layout)
     {
         const ImageLayout::Rows rows = layout.FirstRows(image);
         // The second type's field list, 0: before the first type's.
         memset(&image[rows.typeDef + rows.typeDefSize + 4 + 2 * rows.stringWidth + 2], 0, 2);
     },
     [](const std::string& image, const ImageLayout& layout) { return layout.FirstRows(image).typeDefCount > 1; }},
    {"method body in no section", kAssemblyMethodBody,
     [](std::string& image, const ImageLayout& layout)
     { Put32(image, layout.FirstRows(image).methodDef, 0x7FFFFFF0u); },
     [](const std::string& image, const ImageLayout& layout) { return layout.FirstRows(image).methodCount > 0; }},
    {"strings heap without its last NUL", kAssemblyHeapContents,
     [](std::string& image, const ImageLayout& layout)
     {
         const ImageLayout::Stream& strings = layout.Named("#Strings");
         image[layout.metadataAt + strings.offset + strings.size - 1] = 'x';
     }},
    // Writers pad the stream to 4 bytes and may add 4 zero bytes: 8 fewer
    // leave the last row short, which only row sizes summed exactly from
    // the schema see.
    {"tables stream 8 bytes short", kAssemblyTablesSize,
     [](std::string& image, const ImageLayout& layout)
     {
         const ImageLayout::Stream& tables = layout.Named("#~");
         Put32(image, tables.headerAt + 4, tables.size - 8);
     }},
};

// --- Method bodies ------------------------------------------------------------------

// A method body of an intact image, found from its MethodDef row.
struct MethodBody
{
    uint32_t row, rva;
    size_t code; // file offset of the IL
    uint32_t codeSize;
    size_t clauses = 0; // file offset of the first exception clause; 0: none
    bool fatClauses = false;
};

std::vector<MethodBody> MethodBodies(const std::string& image, const ImageLayout& layout)
{
    const ImageLayout::Rows rows = layout.FirstRows(image);
    std::vector<MethodBody> bodies;
    for (uint32_t r = 0; r < rows.methodCount; ++r)
    {
        MethodBody body;
        body.row = r + 1;
        body.rva = Get32(image, rows.methodDef + r * rows.methodDefSize);
        if (body.rva == 0)
            continue;
        const size_t at = layout.FileOffset(image, body.rva);
        const uint8_t first = static_cast<uint8_t>(image[at]);
        if ((first & 3) == 2)
        {
            body.code = at + 1;
            body.codeSize = first >> 2;
        }
        else
        {
            body.code = at + 12;
            body.codeSize = Get32(image, at + 4);
            const uint32_t sectionRva = (body.rva + 12 + body.codeSize + 3) & ~3u;
            const size_t section = layout.FileOffset(image, sectionRva);
            if ((first & 0x08) != 0 && (image[section] & 0x01) != 0)
            {
                body.clauses = section + 4;
                body.fatClauses = (image[section] & 0x40) != 0;
            }
        }
        bodies.push_back(body);
    }
    return bodies;
}

// A damage of one body's code: the code is first filled with nop, so that
// what the damage writes at its start is the only instruction that is not.
struct CodeDamage
{
    const char* name;
    uint32_t leastCodeSize;
    void (*apply)(std::string& image, const MethodBody& body);
    const char* expected; // what the reason says after "the code of method N (RVA 0x...) "
};

void PutCode(std::string& image, const MethodBody& body, std::initializer_list<uint8_t> bytes)
{
    memset(&image[body.code], 0x00, body.codeSize);
    size_t at = body.code;
    for (uint8_t b : bytes)
        image[at++] = static_cast<char>(b);
}

const CodeDamage kCodeDamages[] = {
    // A damaged data folder's game script that aborted the JIT's class loader.
    {"ldsfld token damaged into 0x7fffffff", 5,
     [](std::string& image, const MethodBody& body) {
         PutCode(image, body, {0x7E, 0xFF, 0xFF, 0xFF, 0x7F});
     },
     "names token 0x7fffffff at IL offset 0x0, which is not a Field or MemberRef token"},
    {"undefined opcode", 1, [](std::string& image, const MethodBody& body) { PutCode(image, body, {0xA6}); },
     "holds the undefined opcode 0xa6 at IL offset 0x0"},
    // A branch offset damaged into -1: the target is the branch's own operand.
    {"br.s -1", 2,
     [](std::string& image, const MethodBody& body) {
         PutCode(image, body, {0x2B, 0xFF});
     },
     "branches from IL offset 0x0 to 0x1, inside another instruction"},
    {"br past the code", 5,
     [](std::string& image, const MethodBody& body)
     {
         PutCode(image, body, {0x38});
         Put32(image, body.code + 1, body.codeSize);
     },
     nullptr},
    {"ldc.i4 cut by the code's end", 1,
     [](std::string& image, const MethodBody& body)
     {
         PutCode(image, body, {});
         image[body.code + body.codeSize - 1] = 0x20;
     },
     nullptr},
    {"ldstr past the #US heap", 5,
     [](std::string& image, const MethodBody& body) {
         PutCode(image, body, {0x72, 0xFF, 0xFF, 0xFF, 0x70});
     },
     nullptr},
    {"calli with a method token", 5,
     [](std::string& image, const MethodBody& body) {
         PutCode(image, body, {0x29, 0x01, 0x00, 0x00, 0x06});
     },
     "names token 0x06000001 at IL offset 0x0, which is not a StandAloneSig token"},
};

// The native tests' own assemblies and every assembly of the demo's
// Managed folder: the engine modules, the class library and the game's.
std::vector<core::string> AllBuiltAssemblies()
{
    std::vector<core::string> relatives;
    for (const char* folder : {"TestAssemblies", "Data/Managed"})
    {
        std::set<core::string> names;
        GetFolderContentsAtPath(ImageCheckAssemblyPath(folder), names, kRelativeToBasePath,
                                ImageCheckAssemblyPath(folder));
        for (const core::string& name : names)
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
                relatives.push_back(AppendPathName(folder, name));
    }
    return relatives;
}

// --- The IL decoder on its own ---------------------------------------------------------

// Row counts by token type, and a '#US' heap: its empty entry, "a" at 1,
// and at 5 a length prefix of 127 with nothing after it.
struct CodeTablesFixture
{
    uint32_t rows[45] = {};
    const uint8_t userStrings[6] = {0x00, 0x03, 'a', 0x00, 0x00, 0x7F};
    MethodCodeTables tables;
    MethodCodeScratch scratch;

    CodeTablesFixture()
    {
        rows[kTokenTypeRef] = 2;
        rows[kTokenTypeDef] = 2;
        rows[kTokenField] = 3;
        rows[kTokenMethodDef] = 3;
        rows[kTokenMemberRef] = 2;
        rows[kTokenStandAloneSig] = 1;
        rows[kTokenTypeSpec] = 1;
        rows[kTokenMethodSpec] = 1;
        tables = {rows, 45, userStrings, sizeof(userStrings)};
    }
};

struct CodeCase
{
    const char* name;
    std::vector<uint8_t> code;
    const char* refusal; // null: the code passes
};

// A token's four bytes.
#define TOKEN(type, row) uint8_t(row), uint8_t((row) >> 8), uint8_t((row) >> 16), uint8_t(type)

// Each case's bytes grouped as its instructions, as written.
// clang-format off
const CodeCase kCodeCases[] = {
    {"every operand kind",
     {0x00, 0x0E, 0x01, 0x1F, 0x80, 0x20, 1, 2, 3, 4, 0x21, 1, 2, 3, 4, 5, 6, 7, 8, 0x22, 0, 0, 0x80, 0x3F, 0x23, 0, 0,
      0, 0, 0, 0, 0xF0, 0x3F, 0xFE, 0x09, 0x01, 0x00, 0xFE, 0x12, 0x04, 0x7B, TOKEN(0x04, 3), 0x7D, TOKEN(0x0A, 2),
      0x28, TOKEN(0x06, 1), 0x6F, TOKEN(0x2B, 1), 0x73, TOKEN(0x0A, 1), 0x8C, TOKEN(0x1B, 1), 0xA5, TOKEN(0x01, 2),
      0xD0, TOKEN(0x04, 1), 0xD0, TOKEN(0x02, 2), 0xD0, TOKEN(0x2B, 1), 0x29, TOKEN(0x11, 1), 0x72, TOKEN(0x70, 1),
      0x72, TOKEN(0x70, 4), 0xFE, 0x06, TOKEN(0x06, 3), 0xFE, 0x16, TOKEN(0x02, 1), 0xFE, 0x15, TOKEN(0x01, 1), 0xFE,
      0x1C, TOKEN(0x1B, 1), 0x2A},
     nullptr},
    {"branches back, forward, to the next instruction and by switch",
     // 0: br.s +2 (to 4); 2: br.s -4 (to 0); 4: switch (to 0, 2, 26); 21: leave +0 (to 26); 26: ret
     {0x2B, 0x02, 0x2B, 0xFC, 0x45, 3, 0, 0, 0, 0xEB, 0xFF, 0xFF, 0xFF, 0xED, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0xDD, 0, 0,
      0, 0, 0x2A},
     nullptr},
    {"switch target inside an operand",
     {0x2B, 0x02, 0x2B, 0xFC, 0x45, 3, 0, 0, 0, 0xEB, 0xFF, 0xFF, 0xFF, 0xED, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 0xDD, 0, 0,
      0, 0, 0x2A},
     "branches from IL offset 0x4 to 0x19, inside another instruction"},
    {"undefined one-byte opcode 0x24", {0x00, 0x24}, "holds the undefined opcode 0x24 at IL offset 0x1"},
    {"undefined one-byte opcode 0xff", {0xFF}, "holds the undefined opcode 0xff at IL offset 0x0"},
    {"undefined two-byte opcode", {0xFE, 0x1F}, "holds the undefined opcode 0xfe 0x1f at IL offset 0x0"},
    {"two-byte opcode cut by the end", {0x00, 0xFE}, "ends inside the two-byte opcode at IL offset 0x1"},
    {"ldc.i8 cut by the end", {0x21, 1, 2, 3, 4, 5, 6, 7},
     "holds at IL offset 0x0 an instruction whose 8-byte operand runs past the code's 8 bytes"},
    {"token cut by the end", {0x7B, 1, 0, 0}, "whose 4-byte operand runs past"},
    {"ldarg cut by the end", {0xFE, 0x09, 1}, "whose 2-byte operand runs past"},
    {"switch table past the end", {0x45, 2, 0, 0, 0, 0, 0, 0, 0},
     "holds at IL offset 0x0 a switch of 2 targets running past the code's 9 bytes"},
    {"switch count 0xffffffff", {0x45, 0xFF, 0xFF, 0xFF, 0xFF, 0x2A}, "a switch of 4294967295 targets"},
    {"branch to the code's end", {0x2B, 0x00}, "branches from IL offset 0x0 to 2, outside its 2 bytes of code"},
    {"branch before the code", {0x00, 0x38, 0x00, 0x00, 0x00, 0x80},
     "branches from IL offset 0x1 to -2147483642, outside"},
    {"leave.s into its own operand", {0xDE, 0xFF}, "branches from IL offset 0x0 to 0x1, inside another instruction"},
    {"field opcode with a type token", {0x7B, TOKEN(0x02, 1)},
     "names token 0x02000001 at IL offset 0x0, which is not a Field or MemberRef token"},
    {"field opcode with row 0", {0x7E, TOKEN(0x04, 0)},
     "names token 0x04000000 at IL offset 0x0, whose row 0 is not a row of its table (3 rows)"},
    {"field opcode past the rows", {0x80, TOKEN(0x0A, 3)}, "whose row 3 is not a row of its table (2 rows)"},
    {"call with a field token", {0x28, TOKEN(0x04, 1)}, "which is not a MethodDef, MemberRef or MethodSpec token"},
    {"ldvirtftn past the MethodSpec rows", {0xFE, 0x07, TOKEN(0x2B, 2)}, "whose row 2 is not a row"},
    {"box with a method token", {0x8C, TOKEN(0x06, 1)}, "which is not a TypeDef, TypeRef or TypeSpec token"},
    {"constrained. with row 0", {0xFE, 0x16, TOKEN(0x1B, 0)}, "whose row 0 is not a row"},
    {"ldtoken with a signature token", {0xD0, TOKEN(0x11, 1)}, "which is not a field, method or type token"},
    {"ldtoken with a token type past the tables", {0xD0, TOKEN(0x7F, 1)}, "which is not a field, method or type"},
    {"calli with a method token", {0x29, TOKEN(0x06, 1)}, "which is not a StandAloneSig token"},
    {"ldstr with a field token", {0x72, TOKEN(0x04, 1)},
     "names token 0x04000001 at IL offset 0x0, which is no user string inside the '#US' heap's 6 bytes"},
    {"ldstr at the heap's empty entry", {0x72, TOKEN(0x70, 0)}, "which is no user string"},
    {"ldstr past the heap", {0x72, TOKEN(0x70, 6)}, "which is no user string"},
    {"ldstr whose length runs past the heap", {0x72, TOKEN(0x70, 5)}, "which is no user string"},
    {"empty code", {}, nullptr},
};
// clang-format on
#undef TOKEN
} // namespace

UNIT_TEST_SUITE(AssemblyImageCheck)
{
    TEST(RealAssemblies_PassIntact)
    {
        for (const char* relative : kImageCheckAssemblies)
        {
            const std::string image = ReadImageCheckAssembly(relative);
            CHECK(!image.empty());
            core::string reason;
            const AssemblyImageFault fault = CheckAssemblyImage(image.data(), image.size(), reason);
            if (fault != kAssemblyImageIntact)
                printf("%s: %s\n", relative, reason.c_str());
            CHECK_EQUAL(kAssemblyImageIntact, fault);
        }
    }

    TEST(EveryBuiltAssembly_PassesIntact)
    {
        const std::vector<core::string> relatives = AllBuiltAssemblies();
        CHECK(relatives.size() >= 40);
        for (const core::string& relative : relatives)
        {
            const std::string image = ReadImageCheckAssembly(relative.c_str());
            core::string reason;
            const AssemblyImageFault fault = CheckAssemblyImage(image.data(), image.size(), reason);
            if (fault != kAssemblyImageIntact)
                printf("%s: %s\n", relative.c_str(), reason.c_str());
            CHECK_EQUAL(kAssemblyImageIntact, fault);
        }
    }

    TEST_FIXTURE(CodeTablesFixture, MethodCode_TableOfCases_PassOrAreRefusedWithTheirFault)
    {
        for (const CodeCase& c : kCodeCases)
        {
            core::string what;
            const bool passed =
                CheckMethodCode(c.code.data(), static_cast<uint32_t>(c.code.size()), tables, scratch, what);
            const bool expected = c.refusal == nullptr;
            if (passed != expected || (!passed && strstr(what.c_str(), c.refusal) == nullptr))
                printf("%s: %s\n", c.name, passed ? "passed" : what.c_str());
            CHECK_EQUAL(expected, passed);
            if (!passed && c.refusal != nullptr)
                CHECK(strstr(what.c_str(), c.refusal) != nullptr);
        }
    }

    TEST_FIXTURE(CodeTablesFixture, MethodCode_Passed_MarksInstructionStartsAndTheEnd)
    {
        const uint8_t code[] = {0x00, 0x20, 1, 2, 3, 4, 0xFE, 0x09, 0, 0, 0x2A}; // nop; ldc.i4; ldarg; ret
        core::string what;
        CHECK(CheckMethodCode(code, sizeof(code), tables, scratch, what));
        std::vector<uint32_t> boundaries;
        for (uint32_t offset = 0; offset <= sizeof(code) + 1; ++offset)
            if (IsInstructionBoundary(scratch, offset))
                boundaries.push_back(offset);
        const std::vector<uint32_t> expected = {0, 1, 6, 10, 11};
        CHECK(expected == boundaries);
    }

    TEST(DamagedMethodBodies_AreRefusedWithMethodAndOffset)
    {
        int damaged = 0, withCode = 0;
        for (const char* relative : kImageCheckAssemblies)
        {
            const std::string intact = ReadImageCheckAssembly(relative);
            const ImageLayout layout(intact);
            const std::vector<MethodBody> bodies = MethodBodies(intact, layout);
            withCode += bodies.empty() ? 0 : 1;
            for (const CodeDamage& damage : kCodeDamages)
            {
                const MethodBody* body = nullptr;
                for (const MethodBody& candidate : bodies)
                    if (candidate.codeSize >= damage.leastCodeSize)
                    {
                        body = &candidate;
                        break;
                    }
                if (body == nullptr)
                    continue;
                std::string image = intact;
                damage.apply(image, *body);
                core::string reason;
                const AssemblyImageFault fault = CheckAssemblyImage(image.data(), image.size(), reason);
                if (fault != kAssemblyMethodCode)
                    printf("%s, %s: fault %d (%s)\n", relative, damage.name, static_cast<int>(fault), reason.c_str());
                CHECK_EQUAL(kAssemblyMethodCode, fault);
                const core::string prefix = Format("the code of method %u (RVA 0x%x) ", body->row, body->rva);
                CHECK_EQUAL(prefix, reason.substr(0, prefix.size()));
                if (damage.expected != nullptr)
                    CHECK_EQUAL(prefix + damage.expected, reason);
                ++damaged;
            }
        }
        const int kDamagesPerAssembly = sizeof(kCodeDamages) / sizeof(kCodeDamages[0]);
        CHECK(withCode >= 5); // KavexEngine.dll has no methods
        CHECK_EQUAL(kDamagesPerAssembly * withCode, damaged);
    }

    TEST(DamagedExceptionClauses_AreRefused)
    {
        // A clause's region or filter moved off the instructions of its code.
        enum Field
        {
            kTryOffset,
            kTryEnd,
            kHandlerOffset,
            kClassToken,
        };
        const struct
        {
            Field field;
            const char* refusal;
        } cases[] = {
            {kTryOffset, "has a try block"},
            {kTryEnd, "has a try block"},
            {kHandlerOffset, "has a handler"},
            {kClassToken, "in exception clause 1"},
        };
        int damaged = 0;
        for (const core::string& relative : AllBuiltAssemblies())
        {
            const std::string intact = ReadImageCheckAssembly(relative.c_str());
            const ImageLayout layout(intact);
            for (const MethodBody& body : MethodBodies(intact, layout))
            {
                // A first clause that catches a type, so that each case below applies.
                if (body.clauses == 0 || (body.fatClauses ? Get32(intact, body.clauses) : intact[body.clauses]) != 0)
                    continue;
                for (const auto& c : cases)
                {
                    std::string image = intact;
                    const size_t at = body.clauses;
                    const uint32_t outside = body.codeSize + 1;
                    switch (c.field)
                    {
                        case kTryOffset:
                            body.fatClauses ? Put32(image, at + 4, outside) : Put16(image, at + 2, outside);
                            break;
                        case kTryEnd:
                            if (body.fatClauses)
                                Put32(image, at + 8, outside);
                            else
                                image[at + 4] = static_cast<char>(0xFF);
                            break;
                        case kHandlerOffset:
                            body.fatClauses ? Put32(image, at + 12, outside) : Put16(image, at + 5, outside);
                            break;
                        case kClassToken:
                            Put32(image, at + (body.fatClauses ? 20 : 8), 0x04000001);
                            break;
                    }
                    core::string reason;
                    const AssemblyImageFault fault = CheckAssemblyImage(image.data(), image.size(), reason);
                    if (fault != kAssemblyMethodCode || strstr(reason.c_str(), c.refusal) == nullptr)
                        printf("%s, clause of method %u: fault %d (%s)\n", relative.c_str(), body.row,
                               static_cast<int>(fault), reason.c_str());
                    CHECK_EQUAL(kAssemblyMethodCode, fault);
                    CHECK(strstr(reason.c_str(), c.refusal) != nullptr);
                }
                ++damaged;
                break;
            }
        }
        CHECK(damaged > 0);
    }

    TEST(DamagedCopies_AreRefusedWithTheirReason)
    {
        for (const char* relative : kImageCheckAssemblies)
        {
            const std::string intact = ReadImageCheckAssembly(relative);
            if (intact.empty())
                continue;
            const ImageLayout layout(intact);
            for (const Damage& damage : kDamages)
            {
                if (damage.applies != nullptr && !damage.applies(intact, layout))
                    continue;
                std::string image = intact;
                damage.apply(image, layout);
                core::string reason;
                const AssemblyImageFault fault = CheckAssemblyImage(image.data(), image.size(), reason);
                if (fault != damage.expected)
                    printf("%s, %s: fault %d, expected %d (%s)\n", relative, damage.name, static_cast<int>(fault),
                           static_cast<int>(damage.expected), reason.c_str());
                CHECK_EQUAL(damage.expected, fault);
                CHECK(!reason.empty());
                CHECK(strchr(reason.c_str(), '\n') == nullptr);
            }
        }
    }

    TEST(Truncations_AtEachHeaderBoundary_AreRefused)
    {
        const std::string intact = ReadImageCheckAssembly(kImageCheckAssemblies[0]);
        const ImageLayout layout(intact);
        const struct
        {
            size_t at;
            AssemblyImageFault fault;
        } cuts[] = {
            {0, kAssemblyFileSize},
            {2, kAssemblyFileSize},
            {layout.peAt, FaultOfCut(layout.peAt, kAssemblyPeHeaderOutsideFile)},
            {layout.peAt + 4, FaultOfCut(layout.peAt + 4, kAssemblyPeHeaderOutsideFile)},
            {layout.optionalAt, FaultOfCut(layout.optionalAt, kAssemblyOptionalHeader)},
            {layout.sectionsAt, kAssemblySectionTable},
            {layout.sectionsAt + 39, kAssemblySectionTable},
            {layout.cliAt, kAssemblySectionOutsideFile},
            {layout.metadataAt, kAssemblySectionOutsideFile},
            {layout.tablesAt + 24, kAssemblySectionOutsideFile},
            {intact.size() - 1, kAssemblySectionOutsideFile},
        };
        for (const auto& cut : cuts)
        {
            core::string reason;
            // A copy of its own, so that the sanitizers see a read past the cut.
            const std::string image = intact.substr(0, cut.at);
            CHECK_EQUAL(cut.fault, CheckAssemblyImage(image.data(), image.size(), reason));
        }
    }

    TEST(StreamPastTheMetadata_ReasonNamesStreamOffsetSizeAndMetadata)
    {
        std::string image = ReadImageCheckAssembly(kImageCheckAssemblies[0]);
        const ImageLayout layout(image);
        const ImageLayout::Stream& strings = layout.Named("#Strings");
        Put32(image, strings.headerAt + 4, layout.metadataSize);
        core::string reason;
        CHECK_EQUAL(kAssemblyStreamOutsideMetadata, CheckAssemblyImage(image.data(), image.size(), reason));
        CHECK_EQUAL(Format("the metadata stream '#Strings' runs past the end of the metadata (offset %u, size %u, "
                           "metadata %u bytes)",
                           strings.offset, layout.metadataSize, layout.metadataSize),
                    reason);
        CHECK_EQUAL(core::string("Assembly 'Data/Managed/X.dll' is damaged: ") + reason + "; it is not loaded.",
                    AssemblyDamagedMessage("Data/Managed/X.dll", reason));
    }

    TEST(ReadAssemblyImage_RealFile_IsReadWhole)
    {
        core::string bytes, reason;
        AssemblyImageFault fault = kAssemblyRowCount;
        CHECK_EQUAL(kAssemblyRead,
                    ReadAssemblyImage(ImageCheckAssemblyPath(kImageCheckAssemblies[0]), bytes, reason, &fault));
        CHECK_EQUAL(kAssemblyImageIntact, fault);
        CHECK_EQUAL(ReadImageCheckAssembly(kImageCheckAssemblies[0]).size(), bytes.size());
    }

    TEST(ReadAssemblyImage_WhatIsNoRegularAssemblyFile_IsRefusedUnopened)
    {
        LocalFileSystemTesting::ScratchTree tree;
        tree.MakeFifo("fifo.dll");
        tree.MakeFolder("folder.dll");
        tree.MakeFile("short.dll", "MZ");
        std::string damaged = ReadImageCheckAssembly(kImageCheckAssemblies[0]);
        damaged[0] = 'N';
        tree.MakeFile("damaged.dll", damaged);
        const struct
        {
            const char* name;
            AssemblyReadResult result;
            AssemblyImageFault fault;
        } cases[] = {
            {"fifo.dll", kAssemblyDamaged, kAssemblyNotRegularFile},
            {"folder.dll", kAssemblyDamaged, kAssemblyNotRegularFile},
            {"/dev/null", kAssemblyDamaged, kAssemblyNotRegularFile},
            {"short.dll", kAssemblyDamaged, kAssemblyFileSize},
            {"damaged.dll", kAssemblyDamaged, kAssemblyNoDosSignature},
            {"missing.dll", kAssemblyUnreadable, kAssemblyImageIntact},
        };
        for (const auto& c : cases)
        {
            core::string bytes("left over"), reason;
            AssemblyImageFault fault = kAssemblyRowCount;
            const core::string path = c.name[0] == '/' ? core::string(c.name) : tree.CorePath(c.name);
            CHECK_EQUAL(c.result, ReadAssemblyImage(path, bytes, reason, &fault));
            CHECK_EQUAL(c.fault, fault);
            CHECK(bytes.empty());
            CHECK_EQUAL(c.result == kAssemblyDamaged, !reason.empty());
        }
    }
}
