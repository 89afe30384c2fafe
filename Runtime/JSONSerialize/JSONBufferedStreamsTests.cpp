#include <string>

#include "Runtime/JSONSerialize/JSONBufferedStreams.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/File.h"

namespace
{
class JSONStreamFixture : public TestFixtureWithFileSystemSupport
{
public:
    std::string Path(const char* name) const { return std::string(GetTemporaryRoot().c_str()) + "/" + name; }

    std::string ReadAll(const std::string& path)
    {
        JSONBufferedReadStream stream(path, kMemTempAlloc);
        std::string text;
        for (char c = stream.Take(); c != '\0'; c = stream.Take())
            text += c;
        return text;
    }
};
} // namespace

UNIT_TEST_SUITE(JSONBufferedStreams)
{
    TEST_FIXTURE(JSONStreamFixture, ReadStream_EndsWithNul_AtEveryChunkBoundary)
    {
        const size_t sizes[] = {
            0, 1, kJSONStreamChunkSize - 1, kJSONStreamChunkSize, kJSONStreamChunkSize + 1, 2 * kJSONStreamChunkSize};
        for (size_t size : sizes)
        {
            std::string content(size, 'a');
            for (size_t i = 0; i < size; ++i)
                content[i] = static_cast<char>('a' + i % 26);
            CreateFile("file.txt", core::string(content.c_str(), content.size()));
            JSONBufferedReadStream stream(Path("file.txt"), kMemTempAlloc);
            std::string read;
            for (char c = stream.Take(); c != '\0'; c = stream.Take())
                read += c;
            CHECK_EQUAL(size, read.size());
            CHECK(read == content);
            CHECK_EQUAL(size, stream.Tell());
            CHECK_EQUAL('\0', stream.Peek());
            CHECK_EQUAL('\0', stream.Take());
            CHECK_EQUAL(size, stream.Tell());
        }
    }

    TEST_FIXTURE(JSONStreamFixture, MissingOrEmptyFile_ParsesAsAnEmptyDocument)
    {
        JSONBufferedReadStream missing(Path("missing.json"), kMemTempAlloc);
        CHECK(!missing.IsOpened());
        CHECK_EQUAL('\0', missing.Peek());
        CHECK_EQUAL(0u, missing.Tell());
        JSONRead fromMissing(missing);
        CHECK_EQUAL(1, fromMissing.GetParseErrorCode());

        CreateFile("empty.json", "");
        JSONBufferedReadStream empty(Path("empty.json"), kMemTempAlloc);
        JSONRead fromEmpty(empty);
        CHECK_EQUAL(1, fromEmpty.GetParseErrorCode());
    }

    TEST_FIXTURE(JSONStreamFixture, WriterAndReader_RoundTripThroughFiles)
    {
        dynamic_array<int> values(kMemTempAlloc);
        for (int i = 0; i < 30000; ++i)
            values.push_back(i);
        {
            JSONWrite writer;
            writer.Transfer(values, "arr");
            JSONBufferedWriteStream stream(Path("out.json"), kMemTempAlloc);
            CHECK(writer.OutputToStream(stream, true));
            CHECK(stream.Close());
        }
        JSONBufferedReadStream input(Path("out.json"), kMemTempAlloc);
        JSONRead reader(input);
        CHECK_EQUAL(0, reader.GetParseErrorCode());
        dynamic_array<int> read(kMemTempAlloc);
        reader.Transfer(read, "arr");
        CHECK_EQUAL(30000u, read.size());
        CHECK(read.size() == 30000 && read[29999] == 29999);
    }

    TEST_FIXTURE(JSONStreamFixture, StreamedParse_RefusesDeepTextsAndBrokenWords)
    {
        CreateFile("deep.json", core::string(std::string(200000, '[').c_str()));
        JSONBufferedReadStream deep(Path("deep.json"), kMemTempAlloc);
        JSONRead fromDeep(deep);
        CHECK_EQUAL(16, fromDeep.GetParseErrorCode());
        CHECK(fromDeep.GetRoot().IsNull());

        CreateFile("word.json", "[NaInf]");
        JSONBufferedReadStream word(Path("word.json"), kMemTempAlloc);
        JSONRead fromWord(word);
        CHECK_EQUAL(3, fromWord.GetParseErrorCode());
        CHECK(fromWord.GetRoot().IsNull());
    }

    TEST_FIXTURE(JSONStreamFixture, WriteStream_WritesFullChunksAndTheRestAtFlush)
    {
        const std::string path = Path("chunks.txt");
        JSONBufferedWriteStream stream(path, kMemTempAlloc);
        for (size_t i = 0; i < kJSONStreamChunkSize + 1; ++i)
            stream.Put(static_cast<char>('a' + i % 26));
        // One full chunk is on disk; the last byte waits for the flush.
        CHECK_EQUAL(kJSONStreamChunkSize, ReadAll(path).size());
        stream.Flush();
        CHECK_EQUAL(kJSONStreamChunkSize + 1, ReadAll(path).size());
        stream.Put('!');
        CHECK(stream.Close());
        const std::string all = ReadAll(path);
        CHECK_EQUAL(kJSONStreamChunkSize + 2, all.size());
        CHECK_EQUAL('!', all.back());
        // Closed: further bytes are ignored.
        stream.Put('?');
        CHECK(stream.Close());
        CHECK_EQUAL(kJSONStreamChunkSize + 2, ReadAll(path).size());
    }

    TEST_FIXTURE(JSONStreamFixture, WriteStream_ReportsFailedOpensAndWrites)
    {
        JSONBufferedWriteStream unopened(Path("no/such/folder/out.json"), kMemTempAlloc);
        unopened.Put('x');
        CHECK(!unopened.IsGood());
        CHECK(!unopened.Close());

        // A device that refuses every byte: the failure must come back
        // from the flush, the printer and the close.
        JSONBufferedWriteStream full("/dev/full", kMemTempAlloc);
        CHECK(full.IsOpened());
        JSONWrite writer;
        int value = 1;
        writer.Transfer(value, "v");
        CHECK(!writer.OutputToStream(full));
        CHECK(!full.IsGood());
        CHECK(!full.Close());
    }
}
