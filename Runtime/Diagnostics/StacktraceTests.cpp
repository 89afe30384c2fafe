#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Diagnostics/Stacktrace.h"
#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Word.h"

// The functions a trace must name have external linkage (the dynamic symbol
// table names only those), are never inlined and do work after their call,
// so that no frame becomes a tail call.
__attribute__((noinline)) core::string KxStacktraceCaptureFrames(int skip)
{
    core::string trace = GetStacktrace(skip);
    __asm__ __volatile__("" ::: "memory");
    return trace;
}

__attribute__((noinline)) core::string KxStacktraceMiddleCaller()
{
    core::string trace = KxStacktraceCaptureFrames(0);
    __asm__ __volatile__("" ::: "memory");
    return trace;
}

__attribute__((noinline)) core::string KxStacktraceOuterCaller()
{
    core::string trace = KxStacktraceMiddleCaller();
    __asm__ __volatile__("" ::: "memory");
    return trace;
}

namespace
{
uint32_t ExpectedHash(void* const* frames, size_t count)
{
    uint32_t hash = 0;
    for (size_t i = 0; i < count; ++i)
        hash = hash ^ (hash << 7) ^ (hash >> 21) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frames[i]));
    return hash;
}

std::vector<std::string> FrameNames(const ParsedStackTrace& trace)
{
    std::vector<std::string> names;
    for (const ParsedStackTrace::StackTraceLine& line : trace.frames)
        names.push_back(line.frameName.c_str());
    return names;
}
} // namespace

INTEGRATION_TEST_SUITE(StacktraceTests)
{
    TEST(GetStacktrace_IncludesExpectedFunctions)
    {
        ParsedStackTrace trace(KxStacktraceOuterCaller());
        trace.StripFramesAboveName("KxStacktraceCaptureFrames");
        CHECK(trace.frames.size() >= 4);
        if (trace.frames.size() < 4)
            return;
        CHECK(trace.frames[0].frameName.find("KxStacktraceCaptureFrames") != core::string::npos);
        CHECK(trace.frames[1].frameName.find("KxStacktraceMiddleCaller") != core::string::npos);
        CHECK(trace.frames[2].frameName.find("KxStacktraceOuterCaller") != core::string::npos);
        CHECK(trace.frames[3].frameName.find("GetStacktrace_IncludesExpectedFunctions") != core::string::npos);
        // The columns: frame number, image, address, symbol.
        CHECK_EQUAL("KavexPlayer", trace.frames[0].moduleName);
        CHECK(BeginsWith(trace.frames[0].address.c_str(), "0x"));
        CHECK(trace.frames[1].frameIndex == trace.frames[0].frameIndex + 1);
    }

    TEST(GetStacktrace_SkippingFrames_ExcludesCorrectFrames)
    {
        core::string traces[5];
        for (int skip = 0; skip <= 4; ++skip)
            traces[skip] = KxStacktraceCaptureFrames(skip);
        const std::vector<std::string> all = FrameNames(ParsedStackTrace(traces[0]));
        for (int skip = 1; skip <= 4; ++skip)
        {
            const std::vector<std::string> skipped = FrameNames(ParsedStackTrace(traces[skip]));
            CHECK_EQUAL(all.size() - skip, skipped.size());
            for (size_t i = 0; i < skipped.size() && i + skip < all.size(); ++i)
                CHECK_EQUAL(all[i + skip], skipped[i]);
        }
    }

    TEST(GetSavedStacktrace_WhenMadeReadable_MatchesRegularStacktrace)
    {
        SavedStacktrace saved;
        GetStacktrace(saved, 1024, 0);
        core::string direct = GetStacktrace(0);
        ParsedStackTrace fromSaved(GetReadableStackTrace(saved));
        ParsedStackTrace fromText(direct);
        fromSaved.StripFramesAboveName("GetSavedStacktrace_WhenMadeReadable_MatchesRegularStacktrace");
        fromText.StripFramesAboveName("GetSavedStacktrace_WhenMadeReadable_MatchesRegularStacktrace");
        CHECK(!fromText.frames.empty());
        CHECK(FrameNames(fromSaved) == FrameNames(fromText));
    }

    TEST(SavedStacktrace_HashCoversExactlyTheSavedAddresses)
    {
        void* frames[16];
        const uint32_t hash = GetStacktracetNativeOption(frames, 16, 0, false);
        int count = 0;
        while (frames[count] != nullptr)
            ++count;
        const uint32_t expected = ExpectedHash(frames, count);
        CHECK(count >= 1 && count <= 15); // room for the terminating null
        CHECK_EQUAL(expected, hash);

        // One frame of room holds only the terminator.
        void* single[1] = {reinterpret_cast<void*>(1)};
        CHECK_EQUAL(0u, GetStacktracetNativeOption(single, 1, 0, false));
        CHECK(single[0] == nullptr);

        // More frames than the stack holds on its own go through the
        // temporary allocator; earlier contents of the array stay in front.
        SavedStacktrace saved;
        saved.frameAddresses.push_back(reinterpret_cast<void*>(0x1234));
        GetStacktrace(saved, 600, 0);
        CHECK(saved.frameAddresses.size() > 1);
        CHECK(saved.frameAddresses[0] == reinterpret_cast<void*>(0x1234));
        CHECK_EQUAL(ExpectedHash(saved.frameAddresses.data() + 1, saved.frameAddresses.size() - 1), saved.frameHash);
    }

    TEST(ReadableStackTrace_IntoSmallBuffers_IsCutAndTerminated)
    {
        void* frames[8];
        GetStacktracetNativeOption(frames, 8, 0, false);
        int count = 0;
        while (frames[count] != nullptr)
            ++count;
        char whole[8192];
        GetReadableStackTrace(whole, sizeof(whole), frames, count);
        CHECK(strlen(whole) > 16);

        char small[17];
        memset(small, 'x', sizeof(small));
        GetReadableStackTrace(small, sizeof(small), frames, count);
        CHECK_EQUAL(16u, strlen(small));
        CHECK_EQUAL(std::string(whole, 16), std::string(small));

        char lines[40];
        memset(lines, 'x', sizeof(lines));
        GetStacktrace(lines, sizeof(lines), 10);
        CHECK_EQUAL(39u, strlen(lines));

        // One line only: the text ends after its newline.
        char one[4096];
        GetStacktrace(one, sizeof(one), 1);
        CHECK_EQUAL(1, static_cast<int>(std::count(one, one + strlen(one), '\n')));
    }

    TEST(UnknownAddress_KeepsThePlatformLine)
    {
        // Without a script runtime a frame that nothing names stays as the
        // formatter wrote it.
        const void* frames[] = {reinterpret_cast<const void*>(0x10)};
        core::string text;
        StringifyPosixBacktrace(frames, 1, 0, text);
        CHECK(text.find("???") != core::string::npos);
        CHECK(text.find("Mono JITed code") == core::string::npos);
        CHECK_EQUAL('\n', text.c_str()[text.length() - 1]);
        // A skip larger than the frames leaves the output as it was.
        core::string untouched("kept");
        StringifyPosixBacktrace(frames, 1, 5, untouched);
        CHECK_EQUAL("kept", untouched);
    }

    TEST(ParsedStackTrace_ReadsColumnsAndStripsFrames)
    {
        ParsedStackTrace trace(core::string("0   KavexPlayer   0x00000000004011aa _Z5Innerv + 10\n"
                                            "\t1   libc.so.6  0x00007f0000001000  _Z5Outerv + 20 \n"
                                            "2 short\n"));
        CHECK_EQUAL(3u, trace.frames.size()); // the closing newline makes no frame
        CHECK_EQUAL(1, trace.frames[1].frameIndex);
        CHECK_EQUAL("libc.so.6", trace.frames[1].moduleName);
        CHECK_EQUAL("0x00007f0000001000", trace.frames[1].address);
        CHECK_EQUAL("_Z5Outerv", trace.frames[1].frameName);
        CHECK_EQUAL("", trace.frames[2].address);
        CHECK_EQUAL("", trace.frames[2].frameName);

        struct Case
        {
            const char* name;
            size_t framesLeft;
        };
        const Case cases[] = {{"", 3}, {"Outer", 2}, {"Inner", 3}, {"NoSuchFrame", 0}};
        for (const Case& c : cases)
        {
            ParsedStackTrace copy = trace;
            copy.StripFramesAboveName(c.name);
            CHECK_EQUAL(c.framesLeft, copy.frames.size());
        }
    }
}

PERFORMANCE_TEST_SUITE(StacktracePerformanceTests)
{
    TEST(GetStacktrace)
    {
        PerformanceTestHelper helper(m_details, 500, -1);
        while (helper.IsRunning())
        {
            core::string trace = GetStacktrace(0);
            ConsumeValueInternal(trace.c_str(), 1);
        }
    }

    TEST(GetSavedStacktrace)
    {
        PerformanceTestHelper helper(m_details, 10000, -1);
        while (helper.IsRunning())
        {
            SavedStacktrace saved;
            GetStacktrace(saved, 1024, 0);
            ConsumeValueInternal(&saved.frameHash, sizeof(saved.frameHash));
        }
    }

    TEST(ResolveSavedStacktrace)
    {
        SavedStacktrace saved;
        GetStacktrace(saved, 1024, 0);
        PerformanceTestHelper helper(m_details, 500, -1);
        while (helper.IsRunning())
        {
            core::string trace = GetReadableStackTrace(saved);
            ConsumeValueInternal(trace.c_str(), 1);
        }
    }
}
