#include "Runtime/GfxDevice/threaded/GfxCommands.h"

#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The ids inside the range that the table leaves out.
const int32_t kGfxCmdGaps[] = {10021, 10022, 10023, 10024, 10025, 10028, 10029, 10040, 10117,
                               10125, 10126, 10127, 10128, 10129, 10130, 10131, 10132, 10172};

bool IsGfxCmdGap(int32_t id)
{
    for (int32_t gap : kGfxCmdGaps)
        if (gap == id)
            return true;
    return false;
}

void GfxCmdCallback(int eventId)
{
    (void)eventId;
}

// An element with a pointer: 8-byte aligned, so it is copied out, never
// read in place.
struct GfxCmdPointerElement
{
    void* buffer;
    int32_t stride;
};

struct GfxCmdTextureElement
{
    int32_t textureIndex;
    int32_t samplerIndex;
    uint32_t texture;
};

// A growable recording, and a read-only view over what it holds, as a
// display list is recorded and replayed.
struct GfxCmdRecordingFixture
{
    ThreadedStreamBuffer recording{ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault};
    ThreadedStreamBuffer view;

    ThreadedStreamBuffer& Replay()
    {
        view.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
        return view;
    }
};

template<typename T>
bool GfxCmdSameBytes(const T& a, const T& b)
{
    return memcmp(&a, &b, sizeof(T)) == 0;
}
} // namespace

UNIT_TEST_SUITE(GfxCommandStream)
{
    // Every id of the range is either a row (named once, found under its
    // own id) or one of the documented gaps; nothing outside the range is.
    TEST(CommandTable_NamesEveryIdOnceAndOnlyTheRange)
    {
        std::set<std::string> names;
        int rows = 0;
        for (int32_t id = kGfxCommandFirst - 2; id <= kGfxCommandLast + 2; ++id)
        {
            const GfxCommandInfo* info = FindGfxCommandInfo(id);
            const bool expected = id >= 10001 && id <= 10188 && !IsGfxCmdGap(id);
            CHECK_EQUAL(expected, info != nullptr);
            if (info == nullptr)
            {
                CHECK(GetGfxCommandName(id) == nullptr);
                continue;
            }
            ++rows;
            CHECK_EQUAL(id, info->id);
            CHECK(info->name != nullptr && info->name[0] != '\0');
            CHECK(names.insert(info->name).second);
            CHECK_EQUAL(info->name, GetGfxCommandName(id));
        }
        CHECK_EQUAL(kGfxCommandCount, rows);
        for (int32_t id : {0, -1, 10000, 10189, 20001, static_cast<int32_t>(0x80000000u)})
            CHECK(FindGfxCommandInfo(id) == nullptr);

        // The table is in id order.
        const GfxCommandInfo* table = GetGfxCommandTable();
        for (int row = 1; row < kGfxCommandCount; ++row)
            CHECK(table[row - 1].id < table[row].id);
    }

    // A sample of the rows whose flags the client and worker act on.
    PARAMETRIC_TEST_SOURCE(CommandTable_CarriesEachRowsFlags, (int, const char*, unsigned))
    {
        testCase.WithValues(10001, "InvalidateState", kGfxCommandNoFlags);
        testCase.WithValues(10003, "Clear", kGfxCommandSubmits | kGfxCommandReleases);
        testCase.WithValues(10032, "SetTextures", kGfxCommandNoFlags);
        testCase.WithValues(10037, "SetShadersThreadable", kGfxCommandSubmits);
        testCase.WithValues(10081, "CreateSparseTexture", kGfxCommandSubmits | kGfxCommandWaits | kGfxCommandReleases);
        testCase.WithValues(10084, "CopyTextureElementMip", kGfxCommandReleases);
        testCase.WithValues(10091, "FinishRendering", kGfxCommandSubmits | kGfxCommandWaits);
        testCase.WithValues(10112, "Quit", kGfxCommandSubmits | kGfxCommandWaits);
        testCase.WithValues(10123, "CallDisplayList", kGfxCommandNoFlags);
        testCase.WithValues(10124, "ReturnFromDisplayList", kGfxCommandNoFlags);
        testCase.WithValues(10144, "DeleteTimerQuery", kGfxCommandNoFlags);
        testCase.WithValues(10146, "GetElapsed", kGfxCommandSubmits | kGfxCommandWaitsWhenAsked);
        testCase.WithValues(10167, "DispatchComputeProgramIndirect", kGfxCommandNoFlags);
        testCase.WithValues(10178, "EndOfAsyncStream", kGfxCommandSubmits | kGfxCommandReleases);
        testCase.WithValues(10180, "CreateGpuProgram", kGfxCommandSubmits | kGfxCommandWaits);
        testCase.WithValues(10188, "PerformTestWithData", kGfxCommandSubmits);
    }
    PARAMETRIC_TEST(CommandTable_CarriesEachRowsFlags, (int id, const char* name, unsigned flags))
    {
        const GfxCommandInfo* info = FindGfxCommandInfo(id);
        CHECK(info != nullptr);
        if (info != nullptr)
        {
            CHECK_EQUAL(name, info->name);
            CHECK_EQUAL(flags, info->flags);
        }
    }

    TEST(NotHandled_LogsTheIdAndTheCommandBefore)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Gfx command not handled: 10021 (Last command: 10020)");
        ReportGfxCommandNotHandled(10021, kGfxCmd_UpdateViewProjectionMatrix);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Gfx command not handled: -7 (Last command: 0)");
        ReportGfxCommandNotHandled(-7, 0);
    }

    // What one item of each kind adds to the stream: its bytes rounded up
    // to 4, pointers at 8, no header.
    TEST_FIXTURE(GfxCmdRecordingFixture, EachItemKind_TakesItsRoundedSize)
    {
        struct Case
        {
            const char* kind;
            void (*write)(ThreadedStreamBuffer&);
            unsigned bytes;
        };
        static const char kText[] = "named";
        static const uint8_t kBytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        static const GfxCmdTextureElement kTextures[3] = {};
        static const GfxCmdPointerElement kPointers[2] = {};
        static const ComputeBufferID kBuffers[3] = {};
        const Case cases[] = {
            {"id", [](ThreadedStreamBuffer& s) { WriteGfxCommand(s, kGfxCmd_Clear); }, 4},
            {"b32", [](ThreadedStreamBuffer& s) { WriteGfxBool(s, true); }, 4},
            {"f32", [](ThreadedStreamBuffer& s) { WriteGfxItem(s, 1.5f); }, 4},
            {"u64", [](ThreadedStreamBuffer& s) { WriteGfxItem<uint64_t>(s, 1); }, 8},
            {"ptr", [](ThreadedStreamBuffer& s) { WriteGfxPointer(s, &kText[0]); }, 8},
            {"callback", [](ThreadedStreamBuffer& s) { WriteGfxPointer(s, &GfxCmdCallback); }, 8},
            {"Matrix4x4f", [](ThreadedStreamBuffer& s) { WriteGfxItem(s, Matrix4x4f::identity); }, 64},
            {"RectT<int>", [](ThreadedStreamBuffer& s) { WriteGfxItem(s, RectInt(1, 2, 3, 4)); }, 16},
            {"TextureID", [](ThreadedStreamBuffer& s) { WriteGfxItem(s, TextureID(11)); }, 4},
            {"inline array of 12-byte elements", [](ThreadedStreamBuffer& s) { WriteGfxInlineArray(s, kTextures, 3); },
             36},
            {"inline array of pointer elements", [](ThreadedStreamBuffer& s) { WriteGfxInlineArray(s, kPointers, 2); },
             32},
            {"empty inline array", [](ThreadedStreamBuffer& s) { WriteGfxInlineArray(s, kTextures, 0); }, 0},
            {"inline blob of 9", [](ThreadedStreamBuffer& s) { WriteGfxInlineBlob(s, kBytes, 9); }, 4 + 12},
            {"inline blob of 8", [](ThreadedStreamBuffer& s) { WriteGfxInlineBlob(s, kBytes, 8); }, 4 + 8},
            {"empty inline blob", [](ThreadedStreamBuffer& s) { WriteGfxInlineBlob(s, kBytes, 0); }, 4},
            {"text", [](ThreadedStreamBuffer& s) { WriteGfxText(s, kText); }, 4 + 8},
            {"buffer patch values", [](ThreadedStreamBuffer& s) { WriteGfxBufferPatchValues(s, kBuffers, 3); }, 12},
            // Size, two chunks each with its marker.
            {"streamed block", [](ThreadedStreamBuffer& s) { WriteGfxStreamedBlock(s, kBytes, 9); }, 4 + 12 + 4},
            {"Clear record", [](ThreadedStreamBuffer& s) { WriteGfxItem(s, GfxCmdClear{}); }, 28},
            {"PresentFrame record", [](ThreadedStreamBuffer& s) { WriteGfxItem(s, GfxCmdPresentFrame{}); }, 12},
            {"CaptureScreenshot record", [](ThreadedStreamBuffer& s) { WriteGfxItem(s, GfxCmdCaptureScreenshot{}); },
             32},
        };
        for (const Case& c : cases)
        {
            recording.ResetGrowable();
            // An odd word first: nothing aligns past it.
            WriteGfxItem<uint32_t>(recording, 0);
            c.write(recording);
            CHECK_EQUAL(std::string(c.kind) + " " + std::to_string(4u + c.bytes),
                        std::string(c.kind) + " " + std::to_string(recording.GetCurrentSize()));
        }
    }

    // One command stream of every item kind, written as a client records
    // and read back as a worker replays: every value comes back, and the
    // reader ends exactly where the writer did.
    TEST_FIXTURE(GfxCmdRecordingFixture, EveryItemKind_RoundTrips)
    {
        Matrix4x4f matrix;
        for (int i = 0; i < 16; ++i)
            matrix.m_Data[i] = 0.5f * i - 3.0f;
        const GfxCmdTextureElement textures[2] = {{0, -1, 41}, {5, 2, 42}};
        int target = 0;
        const GfxCmdPointerElement streams[2] = {{&target, 12}, {nullptr, 28}};
        const ComputeBufferID buffers[2] = {ComputeBufferID(7), ComputeBufferID(0xFFFFFFFFu)};
        const uint8_t blob[5] = {9, 8, 7, 6, 5};
        std::vector<uint8_t> block(3 * kGfxStreamedBlockChunkSize + 10);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<uint8_t>(i * 7);
        bool result = false;
        const GfxCmdCaptureScreenshot capture = {1, 2, 30, 40, block.data(), &result};
        GfxCmdPresentFrame present = {};
        present.signalOnPresent = 1;
        present.channelMask = -1;
        present.presentCounter = 0xFFFFFFFFu;
        const GfxCmdAddBatchStats stats = {1, 2, 3, 4, 0x123456789ABCDEFull};
        const GfxCmdChain chain = {reinterpret_cast<char*>(&target), 64, 4096, 128};

        WriteGfxCommand(recording, kGfxCmd_SetTextures);
        WriteGfxItem<int32_t>(recording, -2);
        WriteGfxItem<uint32_t>(recording, 2);
        WriteGfxInlineArray(recording, textures, 2);
        WriteGfxCommand(recording, kGfxCmd_SetUserBackfaceMode);
        WriteGfxBool(recording, true);
        WriteGfxBool(recording, false);
        // High bits only: false by its low byte, true as a whole field.
        WriteGfxItem<uint32_t>(recording, 0x100u);
        WriteGfxItem<uint32_t>(recording, 0x100u);
        WriteGfxItem(recording, 0.25f);
        WriteGfxItem<uint64_t>(recording, 0xFEDCBA9876543210ull);
        WriteGfxPointer(recording, &target);
        WriteGfxPointer(recording, static_cast<int*>(nullptr));
        WriteGfxPointer(recording, &GfxCmdCallback);
        WriteGfxItem(recording, matrix);
        WriteGfxItem(recording, RectInt(-1, 2, 300, 400));
        WriteGfxInlineArray(recording, streams, 2);
        WriteGfxInlineBlob(recording, blob, 5);
        WriteGfxInlineBlob(recording, blob, 0);
        WriteGfxText(recording, "_MainTex");
        WriteGfxBufferPatchValues(recording, buffers, 2);
        WriteGfxItem<uint32_t>(recording, static_cast<uint32_t>(block.size()));
        WriteGfxStreamedBlock(recording, block.data(), static_cast<uint32_t>(block.size()));
        WriteGfxItem(recording, capture);
        WriteGfxItem(recording, present);
        WriteGfxItem(recording, stats);
        WriteGfxItem(recording, chain);
        WriteGfxCommand(recording, kGfxCmd_ReturnFromDisplayList);

        ThreadedStreamBuffer& s = Replay();
        CHECK_EQUAL(kGfxCmd_SetTextures, ReadGfxCommand(s));
        CHECK_EQUAL(-2, ReadGfxItem<int32_t>(s));
        const uint32_t textureCount = ReadGfxItem<uint32_t>(s);
        CHECK_EQUAL(2u, textureCount);
        const GfxCmdTextureElement* readTextures = ReadGfxInlineArray<GfxCmdTextureElement>(s, textureCount);
        CHECK(GfxCmdSameBytes(textures, *reinterpret_cast<const GfxCmdTextureElement(*)[2]>(readTextures)));
        CHECK_EQUAL(kGfxCmd_SetUserBackfaceMode, ReadGfxCommand(s));
        CHECK(ReadGfxBool(s));
        CHECK(!ReadGfxBool(s));
        CHECK(!ReadGfxBool(s));
        CHECK(ReadGfxBoolWholeField(s));
        CHECK_EQUAL(0.25f, ReadGfxItem<float>(s));
        CHECK_EQUAL(0xFEDCBA9876543210ull, ReadGfxItem<uint64_t>(s));
        CHECK(ReadGfxPointer<int*>(s) == &target);
        CHECK(ReadGfxPointer<int*>(s) == nullptr);
        CHECK(ReadGfxPointer<void (*)(int)>(s) == &GfxCmdCallback);
        CHECK(GfxCmdSameBytes(matrix, ReadGfxItem<Matrix4x4f>(s)));
        const RectInt rect = ReadGfxItem<RectInt>(s);
        CHECK(rect.x == -1 && rect.y == 2 && rect.width == 300 && rect.height == 400);
        GfxCmdPointerElement readStreams[2] = {};
        ReadGfxInlineArrayCopy(s, readStreams, 2);
        CHECK(readStreams[0].buffer == &target && readStreams[0].stride == 12);
        CHECK(readStreams[1].buffer == nullptr && readStreams[1].stride == 28);
        uint32_t blobSize = 0;
        const void* readBlob = ReadGfxInlineBlob(s, blobSize);
        CHECK_EQUAL(5u, blobSize);
        CHECK_ARRAY_EQUAL(blob, static_cast<const uint8_t*>(readBlob), 5);
        CHECK(ReadGfxInlineBlob(s, blobSize) == nullptr);
        CHECK_EQUAL(0u, blobSize);
        CHECK_EQUAL("_MainTex", std::string(ReadGfxText(s)));
        const ComputeBufferID* readBuffers = ReadGfxBufferPatchValues(s, 2);
        CHECK_EQUAL(7u, readBuffers[0].m_ID);
        CHECK_EQUAL(0xFFFFFFFFu, readBuffers[1].m_ID);
        const uint32_t blockSize = ReadGfxItem<uint32_t>(s);
        CHECK_EQUAL(block.size(), blockSize);
        std::vector<uint8_t> readBlock(blockSize);
        ReadGfxStreamedBlock(s, readBlock.data(), blockSize);
        CHECK(block == readBlock);
        CHECK(GfxCmdSameBytes(capture, ReadGfxItem<GfxCmdCaptureScreenshot>(s)));
        CHECK(GfxCmdSameBytes(present, ReadGfxItem<GfxCmdPresentFrame>(s)));
        CHECK(GfxCmdSameBytes(stats, ReadGfxItem<GfxCmdAddBatchStats>(s)));
        CHECK(GfxCmdSameBytes(chain, ReadGfxItem<GfxCmdChain>(s)));
        CHECK_EQUAL(kGfxCmd_ReturnFromDisplayList, ReadGfxCommand(s));
        CHECK(!s.HasDataToRead());
    }

    // The bytes of a small command are the format's, word for word: id,
    // then the fields in order, nothing between.
    TEST_FIXTURE(GfxCmdRecordingFixture, ACommandsBytes_AreTheIdThenItsFieldsInOrder)
    {
        WriteGfxCommand(recording, kGfxCmd_RegisterNativeTexture);
        WriteGfxItem(recording, TextureID(321));
        WriteGfxPointer(recording, reinterpret_cast<void*>(static_cast<uintptr_t>(0x1122334455667788ull)));
        WriteGfxItem<int32_t>(recording, kTexDim2D);
        const uint32_t expected[] = {10072u, 321u, 0x55667788u, 0x11223344u, 2u};
        CHECK_EQUAL(sizeof(expected), recording.GetCurrentSize());
        CHECK_ARRAY_EQUAL(expected, reinterpret_cast<const uint32_t*>(recording.GetBuffer()), 5);
    }
}
