#include "Runtime/Mono/AssemblyImageCheck.h"

#include <cstring>
#include <string>
#include <vector>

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
        size_t stringWidth, typeDefSize;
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
