#include "PlatformDependent/CommonWebPlugin/KavexWebStream.h"

#include <string>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleArchiveTestFixtures.h"
#include "Runtime/Misc/CacheTestFixture.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/WebRequest/WWW.h"

namespace
{
// Archives of our writer streamed through web streams, with a disk cache of
// the test's own as the caching manager's current cache.
struct WebStreamFixture : BundleArchiveFixtureOver<BundleCacheFixture>
{
    const core::string url{"https://example.com/bundles/w1.bundle"};
    CachedAssetBundle version;
    std::vector<KavexWebStream*> held;

    WebStreamFixture()
    {
        GetCachingManager().Reset();
        WaitUntilReady(*GetCachingManager().GetCurrentCache());
        version.name = "w1";
        version.hash = Hash128(9u, 0u, 0u, 0u);
    }

    ~WebStreamFixture() override
    {
        for (KavexWebStream* stream : held)
            stream->Release();
        KavexWebStream::UpdateAllKavexWebStreams();
        UnloadLoadedBundles();
        GetCachingManager().Dispose();
    }

    // A stream as a download makes it: listed, and held by the caller.
    KavexWebStream* NewStream(bool useCache = false, uint32_t crc = 0)
    {
        KavexWebStream* stream = KAVEX_NEW(KavexWebStream, kMemFile)(url, version, crc, useCache);
        stream->Retain();
        held.push_back(stream);
        return stream;
    }

    static void Feed(KavexWebStream& stream, const std::string& bytes, size_t piece)
    {
        for (size_t at = 0; at < bytes.size(); at += piece)
        {
            const size_t count = std::min(piece, bytes.size() - at);
            stream.FeedDownloadData(reinterpret_cast<const uint8_t*>(bytes.data()) + at, static_cast<int>(count),
                                    at + count == bytes.size());
        }
    }

    AssetBundle* Extract(KavexWebStream& stream)
    {
        const int id = stream.GetAssetBundleInstanceId();
        AssetBundle* bundle = dynamic_pptr_cast<AssetBundle*>(Object::IDToPointer(id));
        if (bundle != nullptr)
            loaded.push_back(id);
        return bundle;
    }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}
} // namespace

UNIT_TEST_SUITE(WebStream)
{
    TEST(Encoding_BigEndianWordsAndZeroEndedStrings)
    {
        using namespace KavexWebStream_Static;
        std::vector<uint8_t> bytes;
        WriteBigEndian(bytes, 0x01020304);
        WriteBigEndian(bytes, -2);
        WriteString(bytes, "ab");
        WriteString(bytes, "");
        CHECK(bytes == Bytes({1, 2, 3, 4, 0xff, 0xff, 0xff, 0xfe, 'a', 'b', 0, 0}));

        const uint8_t* cursor = bytes.data();
        const uint8_t* end = bytes.data() + bytes.size();
        unsigned word = 0;
        CHECK(ReadBigEndian(cursor, end, word));
        CHECK_EQUAL(0x01020304u, word);
        CHECK(ReadBigEndian(cursor, end, word));
        CHECK_EQUAL(0xfffffffeu, word);
        core::string text = "old";
        CHECK(ReadString(cursor, end, &text));
        CHECK_EQUAL("ab", text);
        CHECK(ReadString(cursor, end, &text)); // a zero at the cursor: empty, one byte on
        CHECK_EQUAL("", text);
        CHECK(cursor == end);
    }

    TEST(Encoding_ShortInputsFailAndLeaveTheCursor)
    {
        using namespace KavexWebStream_Static;
        const std::vector<uint8_t> four = Bytes({0, 0, 1, 0});
        struct Case
        {
            size_t available;
            bool read;
        };
        for (const Case& c : {Case{0, false}, Case{3, false}, Case{4, true}})
        {
            const uint8_t* cursor = four.data();
            unsigned word = 7;
            CHECK_EQUAL(c.read, ReadBigEndian(cursor, four.data() + c.available, word));
            CHECK(cursor == four.data() + (c.read ? 4 : 0));
            CHECK_EQUAL(c.read ? 256u : 7u, word);
        }
        const std::vector<uint8_t> unterminated = Bytes({'a', 'b', 'c', 0});
        const uint8_t* cursor = unterminated.data();
        core::string text = "kept";
        CHECK(!ReadString(cursor, unterminated.data() + 3, &text));
        CHECK(cursor == unterminated.data());
        CHECK_EQUAL("kept", text);
        CHECK(ReadString(cursor, unterminated.data() + 4, nullptr));
        CHECK(cursor == unterminated.data() + 4);
    }

    TEST_FIXTURE(WebStreamFixture, Archive_StreamedInPieces_BecomesALoadedBundle)
    {
        const std::vector<Node> nodes = BundleNodes("w");
        for (ArchiveForm form : {kLz4Chunks, kLzmaStream})
            for (size_t piece : {size_t(997), size_t(1) << 30})
            {
                const std::string bytes = ArchiveBytes(form, nodes);
                KavexWebStream* stream = NewStream();
                const size_t listed = KavexWebStream::GetListedStreamCount();
                CHECK_EQUAL(0.0f, stream->GetProgressUntilLoadable());
                CHECK_EQUAL(0u, stream->GetEstimatedDownloadSize()); // no header parsed yet
                Feed(*stream, bytes, piece);
                CHECK(stream->IsDownloadComplete() && !stream->HasError());
                CHECK_EQUAL(bytes.size(), stream->GetBytesReceived());
                CHECK(!stream->IsReadyToPlay() && !stream->IsFinished());
                CHECK_EQUAL(-1, stream->GetTotalBytesUntilLoadable());

                KavexWebStream::UpdateAllKavexWebStreams();
                CHECK(stream->IsReadyToPlay() && stream->CanSceneBeLoaded(3) && stream->IsFinished());
                CHECK_EQUAL(listed - 1, KavexWebStream::GetListedStreamCount());
                CHECK(!stream->IsCached());

                AssetBundle* bundle = Extract(*stream);
                CHECK(bundle != nullptr);
                CHECK(IsRegistered("w"));
                CHECK_EQUAL(1.0f, stream->GetProgressForScene(0));
                CHECK_EQUAL(0u, stream->GetEstimatedDownloadSize());
                CHECK_EQUAL(bundle != nullptr ? bundle->GetInstanceID() : -1, stream->GetAssetBundleInstanceId());
                Unload(bundle);
            }
    }

    TEST_FIXTURE(WebStreamFixture, BundleTakenBeforeTheUpdate_TheStreamStillLeavesTheList)
    {
        KavexWebStream* stream = NewStream();
        const size_t listed = KavexWebStream::GetListedStreamCount();
        Feed(*stream, ArchiveBytes(kLz4Chunks, BundleNodes("w")), size_t(1) << 30);
        AssetBundle* bundle = Extract(*stream);
        CHECK(bundle != nullptr);
        KavexWebStream::UpdateAllKavexWebStreams();
        CHECK(stream->IsReadyToPlay() && stream->IsFinished());
        CHECK_EQUAL(listed - 1, KavexWebStream::GetListedStreamCount());
        Unload(bundle);
    }

    TEST_FIXTURE(WebStreamFixture, CachedStream_IsReportedCached)
    {
        KavexWebStream* stream = NewStream(true);
        Feed(*stream, ArchiveBytes(kLzmaStream, BundleNodes("w")), 4096);
        CHECK(!stream->HasError());
        CHECK(stream->IsCached());
        KavexWebStream::UpdateAllKavexWebStreams();
        CHECK(Extract(*stream) != nullptr);
    }

    TEST_FIXTURE(WebStreamFixture, FailedArchive_IsFinishedNeverReady_AndExtractsNothing)
    {
        struct Case
        {
            const char* name;
            std::string bytes;
        };
        std::string broken = ArchiveBytes(kLz4Chunks, BundleNodes("w"));
        broken.resize(broken.size() / 2);
        const Case cases[] = {
            {"Empty", std::string()},
            {"Truncated", broken},
            {"Garbage", std::string("KavexFS\0", 8) + std::string(300, '\x7f')},
        };
        for (const Case& c : cases)
        {
            KavexWebStream* stream = NewStream();
            const size_t listed = KavexWebStream::GetListedStreamCount();
            if (c.bytes.empty())
                stream->FeedDownloadData(nullptr, 0, true);
            else
                Feed(*stream, c.bytes, 64);
            CHECK(stream->HasError());
            CHECK(!stream->GetErrorMessage().empty());
            CHECK(stream->IsFinished());
            CHECK(stream->IsDownloadComplete());
            KavexWebStream::UpdateAllKavexWebStreams();
            CHECK(!stream->IsReadyToPlay());
            CHECK_EQUAL(listed - 1, KavexWebStream::GetListedStreamCount());
            CHECK_EQUAL(0, stream->GetAssetBundleInstanceId());
            if (!stream->HasError())
                printf("case %s\n", c.name);
        }
    }

    TEST_FIXTURE(WebStreamFixture, Extraction_BeforeTheLastChunk_GivesNothingAndKeepsTheLoad)
    {
        const std::string bytes = ArchiveBytes(kLz4Chunks, BundleNodes("w"));
        KavexWebStream* stream = NewStream();
        const std::string head = bytes.substr(0, bytes.size() / 2);
        stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(head.data()), static_cast<int>(head.size()), false);
        CHECK_EQUAL(0, stream->GetAssetBundleInstanceId());
        const std::string tail = bytes.substr(head.size());
        stream->FeedDownloadData(reinterpret_cast<const uint8_t*>(tail.data()), static_cast<int>(tail.size()), true);
        stream->WaitForThreadDecompression();
        CHECK(stream->IsReadyToPlay());
        CHECK(Extract(*stream) != nullptr);
    }

    TEST_FIXTURE(WebStreamFixture, Streams_HeldOnlyByTheList_AreDestroyedByTheUpdate_HeldOnesLive)
    {
        const std::string bytes = ArchiveBytes(kLz4Chunks, BundleNodes("w"));
        const size_t listed = KavexWebStream::GetListedStreamCount();
        KavexWebStream* unheld = KAVEX_NEW(KavexWebStream, kMemFile)(url, version, 0, false);
        KavexWebStream* heldStream = NewStream();
        CHECK_EQUAL(listed + 2, KavexWebStream::GetListedStreamCount());
        Feed(*unheld, bytes, 4096);
        Feed(*heldStream, bytes, 4096);
        SetKavexWebStream(unheld);
        KavexWebStream::UpdateAllKavexWebStreams(); // destroys `unheld` in the walk
        CHECK_EQUAL(listed, KavexWebStream::GetListedStreamCount());
        CHECK(heldStream->IsReadyToPlay());
        // The current stream does not outlive its stream.
        CHECK(GetKavexWebStream() == nullptr);
        SetKavexWebStream(heldStream);
        CHECK(GetKavexWebStream() == heldStream);
        SetKavexWebStream(nullptr);
    }

    TEST_FIXTURE(WebStreamFixture, Cleanup_DropsTheListsReferences_AndLeavesHeldStreams)
    {
        KavexWebStream* unheld = KAVEX_NEW(KavexWebStream, kMemFile)(url, version, 0, false);
        (void)unheld;
        KavexWebStream* heldStream = NewStream();
        CleanupKavexWebStreams();
        CHECK_EQUAL(0u, KavexWebStream::GetListedStreamCount());
        KavexWebStream::UpdateAllKavexWebStreams(); // no list: nothing
        CHECK(!heldStream->IsFinished());
        InitializeKavexWebStreams();
        CHECK_EQUAL(0u, KavexWebStream::GetListedStreamCount());
        // The held stream is no longer listed: nothing else drops it.
        CHECK(!heldStream->IsReadyToPlay());
    }

    TEST_FIXTURE(WebStreamFixture, Download_OfAnArchive_FeedsItsStream)
    {
        const std::string bytes = ArchiveBytes(kLz4Chunks, BundleNodes("w"));
        WWWRequest request{url, nullptr, 0, WWW::HeaderMap(), false, version, 0};
        WWWFakeDownload* download = new WWWFakeDownload(request);
        download->SetThreadPriority(kThreadPriorityBelowNormal);
        download->Receive(bytes.data(), 3); // "Kav": not decided yet
        CHECK(download->GetKavexWebStream() == nullptr);
        download->Receive(bytes.data() + 3, 500);
        KavexWebStream* stream = download->GetKavexWebStream();
        CHECK(stream != nullptr);
        if (stream == nullptr)
        {
            download->Release();
            return;
        }
        CHECK_EQUAL(503u, stream->GetBytesReceived());
        download->Receive(bytes.data() + 503, bytes.size() - 503);
        CHECK(!download->IsDone());
        download->Finish(false, "");
        CHECK(stream->IsDownloadComplete());
        CHECK_EQUAL(bytes.size(), stream->GetBytesReceived());
        CHECK(!download->IsDone()); // the stream is not ready yet
        KavexWebStream::UpdateAllKavexWebStreams();
        CHECK(download->IsDone());
        CHECK(!download->HasWebStreamError());
        CHECK(Extract(*stream) != nullptr);
        download->Release(); // releases its stream
    }

    TEST(Download_OfOtherData_MakesNoStream)
    {
        struct Case
        {
            const char* first;
            const char* second;
        };
        const Case cases[] = {{"hello", " world"}, {"Kav", ""}, {"KavexFSX", "more"}, {"", ""}};
        for (const Case& c : cases)
        {
            WWWRequest request{"https://example.com/t", nullptr, 0, WWW::HeaderMap(), false, CachedAssetBundle(), 0};
            WWWFakeDownload* download = new WWWFakeDownload(request);
            download->Receive(c.first, strlen(c.first));
            download->Receive(c.second, strlen(c.second));
            download->Finish(false, "");
            CHECK(download->GetKavexWebStream() == nullptr);
            CHECK(download->IsDone());
            download->Release();
        }
        // A failed download is done even though its stream never completed.
        WWWRequest request{"https://example.com/t", nullptr, 0, WWW::HeaderMap(), false, CachedAssetBundle(), 0};
        WWWFakeDownload* failed = new WWWFakeDownload(request);
        failed->Receive("KavexFS\0\0\0\0\6", 12);
        CHECK(failed->GetKavexWebStream() != nullptr);
        const size_t listed = KavexWebStream::GetListedStreamCount();
        failed->Finish(false, "404 Not Found");
        CHECK(failed->IsDone());
        CHECK(failed->GetKavexWebStream()->IsFinished());
        failed->Release();
        KavexWebStream::UpdateAllKavexWebStreams();
        CHECK_EQUAL(listed - 1, KavexWebStream::GetListedStreamCount());
    }
}
