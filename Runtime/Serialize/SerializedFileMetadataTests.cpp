#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/SerializedFileMetadata.h"
#include "Runtime/Serialize/SerializedFileTypeTrees.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Class IDs of this file's records; none is registered, so each reads as
// its deserialization stub of the same ID.
enum
{
    kFormatTestClassA = 29901,
    kFormatTestClassB = 29902
};

int ReadFormatTestFile(const std::vector<uint8_t>& bytes, SerializedFileMetadata& metadata, uint32_t options = 0,
                       uint32_t limit = 0xFFFFFFFFu)
{
    MemorySerializedFileSource source(bytes.data(), bytes.size(), "test.assets");
    const uint32_t available = limit == 0xFFFFFFFFu ? static_cast<uint32_t>(bytes.size()) : limit;
    return metadata.ReadHeader(source, 0, available, options);
}

int ReadFormatTestResult(const std::vector<uint8_t>& bytes, uint32_t limit = 0xFFFFFFFFu)
{
    SerializedFileMetadata metadata;
    return ReadFormatTestFile(bytes, metadata, 0, limit);
}

uint32_t GetHeaderField(const std::vector<uint8_t>& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           bytes[at + 3];
}

void SetHeaderField(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = uint8_t(value >> 24);
    bytes[at + 1] = uint8_t(value >> 16);
    bytes[at + 2] = uint8_t(value >> 8);
    bytes[at + 3] = uint8_t(value);
}

struct FormatTestField
{
    const char* name;
    const char* type;
    int32_t byteSize;
    uint32_t metaFlags;
};

// A record tree: the root and one level of fields.
void BuildFormatTestTree(TypeTree& tree, const char* rootType, std::initializer_list<FormatTestField> fields)
{
    tree.AssignNameString(tree.Root(), "Base");
    tree.AssignTypeString(tree.Root(), rootType);
    int32_t size = 0;
    for (const FormatTestField& field : fields)
    {
        const TypeTreeIterator child = tree.AddChild(tree.Root());
        tree.AssignNameString(child, field.name);
        tree.AssignTypeString(child, field.type);
        tree.GetNodeMutable(child).m_ByteSize = field.byteSize;
        tree.GetNodeMutable(child).m_MetaFlag = field.metaFlags;
        size = field.byteSize < 0 || size < 0 ? -1 : size + field.byteSize;
    }
    tree.GetNodeMutable(tree.Root()).m_ByteSize = size;
}

// A file of every kind of entry its version stores: two records, three
// objects (one of them a script object of the second record), a script
// reference and two externals.
SerializedFileWriter MakeFormatTestFile(int version, bool bigEndian, bool trees = false)
{
    SerializedFileWriter file(version, bigEndian);
    file.userInformation = "made by the format tests";
    file.typeTreesPresent = trees;
    const int a = file.AddType(kFormatTestClassA);
    const int b = file.AddType(kFormatTestClassB, false, version >= 11 ? 0 : -1);
    TypeTree treeA, treeB;
    BuildFormatTestTree(treeA, "ThingA", {{"m_Value", "int", 4, 0}});
    BuildFormatTestTree(treeB, "ThingB", {{"m_Flag", "UInt8", 1, kMetaAlignAfter}, {"m_Name", "string", -1, 0}});
    file.types[a].tree = SerializedFileWriter::StoredTypeTree(treeA, version, bigEndian);
    file.types[b].tree = SerializedFileWriter::StoredTypeTree(treeB, version, bigEndian);
    file.types[a].typeHash[0] = 0x01020304;
    file.types[a].typeHash[3] = 0xA0B0C0D0;
    const uint8_t payload[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    file.AddObject(1, a, payload, 4);
    file.AddObject(2, b, payload, 9);
    file.AddObject(7, a, payload, 0);
    file.AddScriptType(1, 11400);
    SerializedFileWriter::External& first = file.AddExternal("library/first.assets");
    first.guid[0] = 0x11;
    first.guid[3] = 0x44;
    first.type = 3;
    first.unused = "dropped";
    file.AddExternal("second.assets").type = 2;
    return file;
}
} // namespace

UNIT_TEST_SUITE(SerializedFileFormat)
{
    // Which fields each version stores, in both byte orders: the tables
    // read back hold what the version keeps and the defaults for the rest.
    // Files below version 13 always carry type trees; later ones are read
    // with and without.
    PARAMETRIC_TEST_SOURCE(VersionTable_ReadsTheFieldsEachVersionStores, (int, bool, bool))
    {
        for (int version = 0; version <= 17; ++version)
            for (bool bigEndian : {false, true})
                for (bool trees : {false, true})
                    if (IsReadableSerializedFileVersion(version) && (trees || version >= 13))
                        testCase.WithValues(version, bigEndian, trees);
    }

    PARAMETRIC_TEST(VersionTable_ReadsTheFieldsEachVersionStores, (int version, bool bigEndian, bool trees))
    {
        const SerializedFileWriter file = MakeFormatTestFile(version, bigEndian, trees);
        SerializedFileMetadata metadata;
        CHECK_EQUAL(kSerializedFileHeaderRead, ReadFormatTestFile(file.Write(), metadata));
        const SerializedFileLayout layout{version};
        CHECK_EQUAL(trees, metadata.HasTypeTrees());
        if (metadata.m_Types.size() == 2)
        {
            const TypeTree* stored = metadata.m_Types[1]->m_OldType;
            CHECK_EQUAL(trees, stored != nullptr);
            if (stored != nullptr)
            {
                CHECK_EQUAL(3u, stored->GetNodeCount());
                CHECK_EQUAL("ThingB", core::string(stored->Root().Type()));
                CHECK_EQUAL("m_Name", core::string(stored->Root().Child(1).Name()));
                // Version 3 trees store no meta flags.
                CHECK_EQUAL(version == 3 ? 0u : kMetaAlignAfter,
                            stored->Root().Child(0).GetNode().m_MetaFlag & kMetaAlignAfter);
            }
            CHECK_EQUAL(trees, metadata.GetTypeTree(7) != nullptr);
        }

        CHECK_EQUAL(version, metadata.GetFormatVersion());
        CHECK_EQUAL(bigEndian, metadata.IsBigEndian());
        CHECK_EQUAL(layout.HasEngineVersion() ? "2017.4.0f1" : "", metadata.GetEngineVersion());
        CHECK_EQUAL(layout.HasTargetPlatform() ? 5 : kSerializedFileNoTargetPlatform, metadata.GetTargetPlatform());
        CHECK_EQUAL(layout.HasUserInformation() ? "made by the format tests" : "", metadata.GetUserInformation());

        CHECK_EQUAL(2u, metadata.m_Types.size());
        if (metadata.m_Types.size() == 2)
        {
            CHECK_EQUAL(kFormatTestClassA, metadata.m_Types[0]->GetPersistentTypeID());
            CHECK_EQUAL(kFormatTestClassB, metadata.m_Types[1]->GetPersistentTypeID());
            CHECK_EQUAL(layout.TypeHasHashes() ? 0x01020304u : 0u, metadata.m_Types[0]->m_TypeHash.hashData.words[0]);
            CHECK_EQUAL(layout.TypeHasHashes() ? 0xA0B0C0D0u : 0u, metadata.m_Types[0]->m_TypeHash.hashData.words[3]);
            CHECK_EQUAL(layout.HasScriptTypes() ? 0 : -1, metadata.m_Types[1]->m_ScriptTypeIndex);
            CHECK_EQUAL(-1, metadata.m_Types[0]->m_ScriptTypeIndex);
        }

        CHECK_EQUAL(3u, metadata.m_Objects.size());
        const int64_t ids[] = {1, 2, 7};
        const uint32_t sizes[] = {4, 9, 0};
        const int typeIndices[] = {0, 1, 0};
        for (size_t i = 0; i < 3 && i < metadata.m_Objects.size(); ++i)
        {
            CHECK_EQUAL(ids[i], metadata.m_Objects[i].first);
            CHECK_EQUAL(sizes[i], metadata.m_Objects[i].second.byteSize);
            CHECK_EQUAL(typeIndices[i], metadata.m_Objects[i].second.typeIndex);
        }
        // The second object's data is the payload, where the entry says.
        const std::vector<uint8_t> bytes = file.Write();
        if (const SerializedFileMetadata::ObjectEntry* second = metadata.FindObject(2))
            CHECK_EQUAL(9, bytes[second->second.byteStart + 8]);
        else
            CHECK(false);

        CHECK_EQUAL(layout.HasScriptTypes() ? 1u : 0u, metadata.m_ScriptTypes.size());
        if (metadata.m_ScriptTypes.size() == 1)
            CHECK(metadata.m_ScriptTypes[0] == LocalSerializedObjectIdentifier(1, 11400));

        CHECK_EQUAL(2u, metadata.m_Externals.size());
        if (metadata.m_Externals.size() == 2)
        {
            CHECK_EQUAL("library/first.assets", metadata.m_Externals[0].pathName);
            CHECK_EQUAL("second.assets", metadata.m_Externals[1].pathName);
            const bool guids = layout.ExternalHasGUIDAndType();
            CHECK(metadata.m_Externals[0].guid == (guids ? KavexGUID(0x11, 0, 0, 0x44) : KavexGUID()));
            CHECK_EQUAL(guids ? 3 : 0, metadata.m_Externals[0].type);
            CHECK_EQUAL(guids ? 2 : 0, metadata.m_Externals[1].type);
        }
    }

    TEST(ByteOrders_GiveEqualTablesAndBigEndianHeaders)
    {
        const std::vector<uint8_t> little = MakeFormatTestFile(17, false).Write();
        const std::vector<uint8_t> big = MakeFormatTestFile(17, true).Write();
        CHECK_EQUAL(little.size(), big.size());
        CHECK_EQUAL(17u, GetHeaderField(little, 8));
        CHECK_EQUAL(17u, GetHeaderField(big, 8));
        CHECK_EQUAL(0, little[16]);
        CHECK_EQUAL(1, big[16]);
        CHECK(little != big);
    }

    // Header rules: each case edits one field of a valid version-17 file.
    enum HeaderEdit
    {
        kNoEdit,
        kAvailable19,
        kAvailable20,
        kVersion1,
        kVersion18,
        kVersion0AsNewLayout,
        kMetadataSizeAllOnes,
        kMetadataPastFileEnd,
        kDataOffsetAtFileEnd,
        kDataOffsetPastFileEnd,
        kFileSizeZero,
        kFileSizePastAvailable,
        kEndianness2,
        kMetadataOneSpareByte
    };

    // A refusal also says what the header holds, for the line that names
    // the damaged file: the last value is a part of that reason.
    PARAMETRIC_TEST_SOURCE(Header_AnswersInvalidReadOrNewer, (HeaderEdit, int, const char*))
    {
        testCase.WithName("Valid").WithValues(kNoEdit, 0, "");
        testCase.WithName("19BytesAvailable")
            .WithValues(kAvailable19, -1, "it holds 19 bytes from offset 0, fewer than the 20-byte header");
        testCase.WithName("20BytesAvailableButFileLonger").WithValues(kAvailable20, -1, "but 20 bytes are there");
        testCase.WithName("Version1").WithValues(kVersion1, -1, "format version 1, which no file is written in");
        testCase.WithName("Version18").WithValues(kVersion18, 1, "");
        testCase.WithName("Version0ReadsTheTrailingLayout").WithValues(kVersion0AsNewLayout, -1, "");
        testCase.WithName("MetadataSizeAllOnes")
            .WithValues(kMetadataSizeAllOnes, -1, "its header gives metadata of 4294967295 bytes");
        testCase.WithName("MetadataPastFileEnd").WithValues(kMetadataPastFileEnd, -1, "bytes of metadata, more than");
        testCase.WithName("DataOffsetAtFileEnd").WithValues(kDataOffsetAtFileEnd, 0, "");
        testCase.WithName("DataOffsetPastFileEnd").WithValues(kDataOffsetPastFileEnd, -1, "with data at offset");
        testCase.WithName("FileSizeZero").WithValues(kFileSizeZero, -1, "its header gives a file size of 0 bytes");
        testCase.WithName("FileSizePastAvailable").WithValues(kFileSizePastAvailable, -1, "bytes are there");
        testCase.WithName("Endianness2").WithValues(kEndianness2, -1, "its byte-order flag is 2, neither 0 nor 1");
        testCase.WithName("MetadataOneSpareByte").WithValues(kMetadataOneSpareByte, -1, "its metadata tables");
    }

    PARAMETRIC_TEST(Header_AnswersInvalidReadOrNewer, (HeaderEdit edit, int expected, const char* reason))
    {
        SerializedFileWriter file(17);
        const int type = file.AddType(kFormatTestClassA);
        const uint8_t payload[4] = {1, 2, 3, 4};
        if (edit != kDataOffsetAtFileEnd && edit != kDataOffsetPastFileEnd)
            file.AddObject(1, type, payload, sizeof(payload));
        std::vector<uint8_t> bytes = file.Write();
        uint32_t limit = 0xFFFFFFFFu;
        const uint32_t fileSize = GetHeaderField(bytes, 4);
        switch (edit)
        {
            case kNoEdit:
                break;
            case kAvailable19:
                limit = 19;
                break;
            case kAvailable20:
                limit = 20;
                break;
            case kVersion1:
                SetHeaderField(bytes, 8, 1);
                break;
            case kVersion18:
                SetHeaderField(bytes, 8, 18);
                break;
            case kVersion0AsNewLayout:
                SetHeaderField(bytes, 8, 0);
                break;
            case kMetadataSizeAllOnes:
                SetHeaderField(bytes, 0, 0xFFFFFFFFu);
                break;
            case kMetadataPastFileEnd:
                SetHeaderField(bytes, 0, fileSize);
                break;
            case kDataOffsetAtFileEnd:
                SetHeaderField(bytes, 12, fileSize);
                break;
            case kDataOffsetPastFileEnd:
                SetHeaderField(bytes, 12, fileSize + 1);
                break;
            case kFileSizeZero:
                SetHeaderField(bytes, 4, 0);
                break;
            case kFileSizePastAvailable:
                SetHeaderField(bytes, 4, fileSize + 1);
                break;
            case kEndianness2:
                bytes[16] = 2;
                break;
            case kMetadataOneSpareByte:
            {
                // One zero byte more inside the block, the data moved along.
                const uint32_t metadataSize = GetHeaderField(bytes, 0);
                bytes.insert(bytes.begin() + 20 + metadataSize, 0);
                SetHeaderField(bytes, 0, metadataSize + 1);
                SetHeaderField(bytes, 4, fileSize + 1);
                SetHeaderField(bytes, 12, GetHeaderField(bytes, 12) + 1);
                break;
            }
        }
        SerializedFileMetadata metadata;
        CHECK_EQUAL(expected, ReadFormatTestFile(bytes, metadata, 0, limit));
        // Only a refusal has a reason; the version-0 case is refused by the
        // trailing layout's own rule, whose words are not pinned here.
        CHECK_EQUAL(expected == -1, !metadata.GetRefusal().empty());
        if (metadata.GetRefusal().find(reason) == core::string::npos)
            CHECK_EQUAL(reason, metadata.GetRefusal());
    }

    // Every cut of a valid file's metadata is refused, and every count
    // blown up to the largest value is refused before anything is made for
    // it (the sanitizer build would report an allocation beyond the file).
    TEST(Metadata_TruncatedOrHugeCounts_AreRefused)
    {
        for (int version : {13, 14, 17})
        {
            SerializedFileWriter file = MakeFormatTestFile(version, version % 2 == 1);
            const std::vector<uint8_t> metadata = file.WriteMetadata();
            const std::vector<uint8_t> whole = file.Write();
            const uint32_t metadataSize = GetHeaderField(whole, 0);
            CHECK_EQUAL(metadata.size(), metadataSize);
            for (uint32_t cut = 0; cut < metadataSize; ++cut)
            {
                std::vector<uint8_t> bytes = whole;
                SetHeaderField(bytes, 0, cut);
                CHECK_EQUAL(-1, ReadFormatTestResult(bytes));
            }
            // Each 32-bit field after the engine version and the target
            // platform (whose refusals log) in turn set to 0x7FFFFFFF: counts
            // among them must fail without allocating.
            const uint32_t afterPlatform = static_cast<uint32_t>(file.engineVersion.size() + 1 + 4);
            for (uint32_t at = afterPlatform; at + 4 <= metadataSize; ++at)
            {
                std::vector<uint8_t> bytes = whole;
                const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
                for (int i = 0; i < 4; ++i)
                    bytes[20 + at + i] = file.bigEndian ? huge[3 - i] : huge[i];
                SerializedFileMetadata read;
                ReadFormatTestFile(bytes, read);
                // Records may grow by two per object: one for an object whose
                // class differs from its record's, one for a class remapped
                // after reading.
                CHECK(read.m_Objects.size() <= 3 && read.m_Externals.size() <= 2 && read.m_Types.size() <= 2 + 2 * 3);
            }
        }
    }

    TEST(Objects_OutOfOrder_AreSortedForLookups)
    {
        SerializedFileWriter file(17);
        const int type = file.AddType(kFormatTestClassA);
        const uint8_t payload[3] = {10, 20, 30};
        file.AddObject(30, type, payload + 2, 1);
        file.AddObject(-5, type, payload + 0, 1);
        file.AddObject(20, type, payload + 1, 1);
        file.AddObject(20, type, payload + 0, 1);
        const std::vector<uint8_t> bytes = file.Write();
        SerializedFileMetadata metadata;
        CHECK_EQUAL(0, ReadFormatTestFile(bytes, metadata));
        const int64_t order[] = {-5, 20, 20, 30};
        for (size_t i = 0; i < 4; ++i)
            CHECK_EQUAL(order[i], metadata.m_Objects[i].first);
        const uint8_t values[] = {10, 20, 30};
        const int64_t ids[] = {-5, 20, 30};
        for (size_t i = 0; i < 3; ++i)
        {
            const SerializedFileMetadata::ObjectEntry* entry = metadata.FindObject(ids[i]);
            CHECK(entry != nullptr);
            if (entry != nullptr)
                CHECK_EQUAL(values[i], bytes[entry->second.byteStart]);
        }
        CHECK(metadata.FindObject(21) == nullptr);
        CHECK(metadata.FindObject(31) == nullptr);
    }

    // The last object may end at the end of the data, not one byte later;
    // sums that wrap in 32 bits are caught.
    PARAMETRIC_TEST_SOURCE(ObjectRange_MustLieInTheData, (uint32_t, uint32_t, int))
    {
        testCase.WithName("EndsAtDataEnd").WithValues(0u, 0u, 0);
        testCase.WithName("OneBytePast").WithValues(0u, 1u, -1);
        testCase.WithName("StartPast").WithValues(5u, 0u, -1);
        testCase.WithName("SizeWrapsIn32Bits").WithValues(0u, 0xFFFFFFF0u, -1);
        testCase.WithName("StartWrapsIn32Bits").WithValues(0xFFFFFFF0u, 0u, -1);
    }

    PARAMETRIC_TEST(ObjectRange_MustLieInTheData, (uint32_t startDelta, uint32_t sizeDelta, int expected))
    {
        SerializedFileWriter file(17, false);
        const int type = file.AddType(kFormatTestClassA);
        const uint8_t payload[8] = {};
        file.AddObject(1, type, payload, 8);
        std::vector<uint8_t> bytes = file.Write();
        // The single entry's start and size lie just before its type index,
        // 12 and 8 bytes from the end of the entry (little-endian file).
        const uint32_t metadataSize = GetHeaderField(bytes, 0);
        const size_t externalsAndUser = 4 + 4 + 1; // script count, external count, empty text
        const size_t entryEnd = 20 + metadataSize - externalsAndUser;
        uint32_t start, size;
        std::memcpy(&start, &bytes[entryEnd - 12], 4);
        std::memcpy(&size, &bytes[entryEnd - 8], 4);
        CHECK_EQUAL(8u, size);
        start += startDelta;
        size += sizeDelta;
        std::memcpy(&bytes[entryEnd - 12], &start, 4);
        std::memcpy(&bytes[entryEnd - 8], &size, 4);
        CHECK_EQUAL(expected, ReadFormatTestResult(bytes));
    }

    TEST(TargetPlatform_OutsideTheAcceptedList_IsRefusedWithItsNumber)
    {
        for (int platform = -1; platform <= 30; ++platform)
        {
            SerializedFileWriter file(17);
            file.targetPlatform = platform;
            const bool accepted = IsAcceptedTargetPlatform(platform);
            if (!accepted)
                ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                             Format("File's Build target is: %d\n", platform).c_str());
            CHECK_EQUAL(accepted ? 0 : -1, ReadFormatTestResult(file.Write()));
        }
        int acceptedCount = 0;
        for (int platform = -1; platform <= 30; ++platform)
            acceptedCount += IsAcceptedTargetPlatform(platform) ? 1 : 0;
        CHECK_EQUAL(12, acceptedCount);
    }

    // Files without type trees are checked against the engine version when
    // they hold objects, unless the load skips the check.
    PARAMETRIC_TEST_SOURCE(EngineVersion_WithoutTypeTrees, (const char*, bool, uint32_t, int))
    {
        testCase.WithName("BundleLine2").WithValues("5.6.1\n2", true, 0u, 0);
        testCase.WithName("BundleLine3").WithValues("5.6.1\n3", true, 0u, -1);
        testCase.WithName("PlayerText").WithValues("2017.4.0f1", true, 0u, 0);
        testCase.WithName("OtherText").WithValues("5.6.1", true, 0u, -1);
        testCase.WithName("OtherTextNoObjects").WithValues("5.6.1", false, 0u, 0);
        testCase.WithName("OtherTextCheckSkipped").WithValues("5.6.1", true, 0x1000000u, 0);
    }

    PARAMETRIC_TEST(EngineVersion_WithoutTypeTrees, (const char* text, bool withObject, uint32_t options, int expected))
    {
        SerializedFileWriter file(17);
        file.engineVersion = text;
        const int type = file.AddType(kFormatTestClassA);
        if (withObject)
            file.AddObject(1, type, "", 0);
        if (expected != 0)
            ExpectFailureTriggeredByTest(
                Testing::kExpectFailureError,
                Format("Invalid serialized file version. File: \"test.assets\". Expected version: 2017.4.0f1. Actual "
                       "version: %s.",
                       text)
                    .c_str());
        SerializedFileMetadata metadata;
        CHECK_EQUAL(expected, ReadFormatTestFile(file.Write(), metadata, options));
    }

    TEST(TypeIndex_NamingNoRecord_IsRefused)
    {
        SerializedFileWriter file(17);
        file.AddType(kFormatTestClassA);
        file.AddObject(1, 0, "", 0).type = 1;
        CHECK_EQUAL(-1, ReadFormatTestResult(file.Write()));
        file.objects[0].type = -1;
        CHECK_EQUAL(-1, ReadFormatTestResult(file.Write()));
    }

    TEST(Version16_StrippedFlagsDiffering_FailTheFile)
    {
        SerializedFileWriter file(16);
        const int type = file.AddType(kFormatTestClassA);
        file.AddObject(1, type, "", 0).stripped = false;
        file.AddObject(2, type, "", 0).stripped = true;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Invalid serialized file. File: \"test.assets\"");
        CHECK_EQUAL(-1, ReadFormatTestResult(file.Write()));
    }

    TEST(Version16_ScriptIndicesDiffering_SplitTheRecord)
    {
        SerializedFileWriter file(16);
        const int type = file.AddType(kFormatTestClassA);
        file.types[type].typeHash[1] = 7;
        file.AddObject(1, type, "", 0).scriptTypeIndex = 0;
        file.AddObject(2, type, "", 0).scriptTypeIndex = 1;
        file.AddObject(3, type, "", 0).scriptTypeIndex = 1;
        file.AddScriptType(0, 100);
        file.AddScriptType(0, 200);
        SerializedFileMetadata metadata;
        CHECK_EQUAL(0, ReadFormatTestFile(file.Write(), metadata));
        CHECK_EQUAL(2u, metadata.m_Types.size());
        CHECK_EQUAL(0, metadata.m_Types[0]->m_ScriptTypeIndex);
        CHECK_EQUAL(1, metadata.m_Types[1]->m_ScriptTypeIndex);
        CHECK_EQUAL(kFormatTestClassA, metadata.m_Types[1]->GetPersistentTypeID());
        CHECK_EQUAL(7u, metadata.m_Types[1]->m_TypeHash.hashData.words[1]);
        CHECK_EQUAL(0, metadata.m_Objects[0].second.typeIndex);
        CHECK_EQUAL(1, metadata.m_Objects[1].second.typeIndex);
        CHECK_EQUAL(1, metadata.m_Objects[2].second.typeIndex);
    }

    TEST(Version15_ObjectOfAnotherClass_GetsItsOwnRecord)
    {
        SerializedFileWriter file(15);
        const int type = file.AddType(kFormatTestClassA);
        file.AddObject(1, type, "", 0);
        file.AddObject(2, type, "", 0).classID = static_cast<int16_t>(20);
        file.AddObject(3, type, "", 0).type = 12345; // no record of that key: the first
        SerializedFileMetadata metadata;
        CHECK_EQUAL(0, ReadFormatTestFile(file.Write(), metadata));
        CHECK_EQUAL(3u, metadata.m_Objects.size());
        const SerializedTypeRecord& other = *metadata.m_Types[metadata.m_Objects[1].second.typeIndex];
        CHECK_EQUAL(20, other.GetPersistentTypeID());
        CHECK(!other.m_TreeMatchesClass);
    }

    // Deprecated class IDs read as their successors; the built-in terrain
    // script reads as a terrain.
    PARAMETRIC_TEST_SOURCE(DeprecatedClasses_AreReadAsTheirSuccessors, (int, const char*, int64_t, int))
    {
        testCase.WithValues(241, "", int64_t(0), 240);
        testCase.WithValues(243, "", int64_t(0), 273);
        testCase.WithValues(245, "", int64_t(0), 272);
        testCase.WithValues(1011, "", int64_t(0), 319);
        testCase.WithValues(1012, "", int64_t(0), 319);
        testCase.WithValues(1046, "", int64_t(0), 1055);
        testCase.WithValues(1054, "", int64_t(0), 1055);
        testCase.WithValues(240, "", int64_t(0), 240);
        testCase.WithName("TerrainByPath").WithValues(114, "library/kavex default resources", int64_t(12000), 218);
        testCase.WithName("OtherScript").WithValues(114, "library/kavex default resources", int64_t(12001), 114);
        testCase.WithName("TerrainByGUID").WithValues(114, "", int64_t(12000), 218);
        testCase.WithName("OtherFile").WithValues(114, "Library/Kavex Default Resources", int64_t(12000), 114);
    }

    PARAMETRIC_TEST(DeprecatedClasses_AreReadAsTheirSuccessors,
                    (int classID, const char* path, int64_t script, int expected))
    {
        SerializedFileWriter file(17);
        const int type = file.AddType(classID, false, classID == 114 ? 0 : -1);
        file.AddObject(1, type, "", 0);
        file.AddObject(2, type, "", 0);
        file.AddScriptType(1, script);
        // An empty path stands for a file known by the built-in GUID alone.
        SerializedFileWriter::External& external = file.AddExternal(*path != 0 ? path : "any/path");
        if (*path == 0)
            external.guid[2] = 14;
        SerializedFileMetadata metadata;
        CHECK_EQUAL(0, ReadFormatTestFile(file.Write(), metadata));
        for (const SerializedFileMetadata::ObjectEntry& entry : metadata.m_Objects)
            CHECK_EQUAL(expected, metadata.m_Types[entry.second.typeIndex]->GetPersistentTypeID());
        // A record made for a remapped object never matches another: two
        // objects get two records, each keeping the stored record's layout.
        CHECK_EQUAL(expected == classID ? 1u : 3u, metadata.m_Types.size());
    }

    PARAMETRIC_TEST_SOURCE(ReadString_StopsAfterTheZeroByte, (std::vector<uint8_t>, bool, const char*, int))
    {
        testCase.WithName("abc").WithValues(std::vector<uint8_t>{'a', 'b', 'c', 0, 'x'}, true, "abc", 4);
        testCase.WithName("Empty").WithValues(std::vector<uint8_t>{0}, true, "", 1);
        testCase.WithName("NoZeroByte").WithValues(std::vector<uint8_t>{'a', 'b'}, false, "", 0);
        testCase.WithName("NoBytes").WithValues(std::vector<uint8_t>{}, false, "", 0);
    }

    PARAMETRIC_TEST(ReadString_StopsAfterTheZeroByte,
                    (std::vector<uint8_t> bytes, bool expected, const char* text, int advance))
    {
        core::string out("unchanged");
        const uint8_t* cursor = bytes.data();
        CHECK_EQUAL(expected, ReadString(out, cursor, bytes.data() + bytes.size()));
        CHECK_EQUAL(expected ? text : "unchanged", out);
        CHECK_EQUAL(advance, cursor - bytes.data());
    }

    // Compatibility of stored and current layouts.
    enum TreeEdit
    {
        kSame,
        kOtherIndexAndFlags,
        kExtraChild,
        kOtherByteSize,
        kOtherVersion,
        kOtherName,
        kOtherTypeName,
        kOtherAlignFlag
    };

    PARAMETRIC_TEST_SOURCE(IsStreamedBinaryCompatible_ComparesLayouts, (TreeEdit, bool))
    {
        testCase.WithValues(kSame, true);
        testCase.WithValues(kOtherIndexAndFlags, true);
        testCase.WithValues(kExtraChild, false);
        testCase.WithValues(kOtherByteSize, false);
        testCase.WithValues(kOtherVersion, false);
        testCase.WithValues(kOtherName, false);
        testCase.WithValues(kOtherTypeName, false);
        testCase.WithValues(kOtherAlignFlag, false);
    }

    PARAMETRIC_TEST(IsStreamedBinaryCompatible_ComparesLayouts, (TreeEdit edit, bool expected))
    {
        TypeTree stored, current;
        for (TypeTree* tree : {&stored, &current})
            BuildFormatTestTree(*tree, "Thing", {{"m_Value", "int", 4, 0}, {"m_Enabled", "UInt8", 1, kMetaAlignAfter}});
        const TypeTreeIterator changed = current.Root().Child(1);
        switch (edit)
        {
            case kSame:
                break;
            case kOtherIndexAndFlags:
                current.GetNodeMutable(changed).m_MetaFlag |= 0x1;
                current.GetNodeMutable(changed).m_Index = 7;
                break;
            case kExtraChild:
                current.AssignNameString(current.AddChild(current.Root()), "m_More");
                break;
            case kOtherByteSize:
                current.GetNodeMutable(changed).m_ByteSize = 2;
                break;
            case kOtherVersion:
                current.GetNodeMutable(changed).m_Version = 2;
                break;
            case kOtherName:
                current.AssignNameString(changed, "m_IsEnabled");
                break;
            case kOtherTypeName:
                current.AssignTypeString(changed, "bool");
                break;
            case kOtherAlignFlag:
                current.GetNodeMutable(changed).m_MetaFlag = 0;
                break;
        }
        CHECK_EQUAL(expected, IsStreamedBinaryCompatible(stored.Root(), current.Root()));
        CHECK_EQUAL(expected, IsStreamedBinaryCompatible(current.Root(), stored.Root()));

        SerializedTypeRecord record(nullptr, false, -1);
        record.SetOldType(CopyStoredTypeTree(stored));
        record.CompareAgainstNewType(&current);
        CHECK_EQUAL(expected ? 0 : 1, record.m_CompareResult);
        record.CompareAgainstNewType(nullptr);
        CHECK_EQUAL(1, record.m_CompareResult);
    }

    // A version-10 script object: its script reference is read from its
    // data, after the fields before "m_Script" (aligned where flagged).
    PARAMETRIC_TEST_SOURCE(Version10_ScriptReference_IsReadFromTheObjectsData, (int32_t, bool))
    {
        testCase.WithName("FixedFieldsBefore").WithValues(int32_t(1), true);
        testCase.WithName("VariableFieldBefore").WithValues(int32_t(-1), false);
    }

    PARAMETRIC_TEST(Version10_ScriptReference_IsReadFromTheObjectsData, (int32_t enabledSize, bool readable))
    {
        for (bool bigEndian : {false, true})
        {
            SerializedFileWriter file(10, bigEndian);
            const int type = file.AddType(kMonoBehaviourPersistentTypeID);
            TypeTree tree;
            BuildFormatTestTree(tree, "MonoBehaviour",
                                {{"m_GameObject", "PPtr<GameObject>", 8, 0},
                                 {"m_Enabled", "UInt8", enabledSize, kMetaAlignAfter},
                                 {"m_Script", "PPtr<MonoScript>", 8, 0}});
            file.types[type].tree = SerializedFileWriter::StoredTypeTree(tree, 10, bigEndian);
            // m_GameObject (8), m_Enabled (1, padded to 4), then m_Script:
            // file 1, identifier 12000, at byte 12.
            uint8_t data[20] = {};
            const uint32_t script[2] = {1, 12000};
            for (int i = 0; i < 2; ++i)
                for (int b = 0; b < 4; ++b)
                    data[12 + 4 * i + b] = uint8_t(script[i] >> (bigEndian ? 8 * (3 - b) : 8 * b));
            file.AddObject(1, type, data, sizeof(data));
            file.AddObject(2, type, data, sizeof(data));
            file.AddExternal(kBuiltinDefaultResourcesPath);
            if (!readable)
                ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Script extraction failure");
            SerializedFileMetadata metadata;
            CHECK_EQUAL(readable ? 0 : -1, ReadFormatTestFile(file.Write(), metadata));
            if (!readable)
                continue;
            // Found twice, stored once; as the built-in terrain script it
            // makes the objects terrains.
            CHECK_EQUAL(1u, metadata.m_ScriptTypes.size());
            if (metadata.m_ScriptTypes.size() == 1)
                CHECK(metadata.m_ScriptTypes[0] == LocalSerializedObjectIdentifier(1, 12000));
            for (const SerializedFileMetadata::ObjectEntry& entry : metadata.m_Objects)
                CHECK_EQUAL(kTerrainPersistentTypeID, metadata.m_Types[entry.second.typeIndex]->GetPersistentTypeID());
        }
    }

    TEST(OldScriptObjectWithoutScriptField_FailsTheFile)
    {
        SerializedFileWriter file(9);
        const int type = file.AddType(kMonoBehaviourPersistentTypeID);
        TypeTree tree;
        BuildFormatTestTree(tree, "MonoBehaviour", {{"m_GameObject", "PPtr<GameObject>", 8, 0}});
        file.types[type].tree = SerializedFileWriter::StoredTypeTree(tree, 9, false);
        const uint8_t data[8] = {};
        file.AddObject(1, type, data, sizeof(data));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Script extraction failure");
        CHECK_EQUAL(-1, ReadFormatTestResult(file.Write()));
    }

    // A stored tree that does not fit, or a truncated one, fails its record.
    TEST(TypeTree_RunningPastTheMetadata_FailsTheFile)
    {
        for (int version : {9, 11, 17})
        {
            SerializedFileWriter file = MakeFormatTestFile(version, false, true);
            file.types[1].tree.resize(file.types[1].tree.size() - 1);
            CHECK_EQUAL(-1, ReadFormatTestResult(file.Write()));
        }
    }
}
