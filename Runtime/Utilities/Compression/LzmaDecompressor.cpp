#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include <cstring>
#include <new>

#include <lzma.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
const size_t kPropertySize = 5;
const uint32_t kMinDictionarySize = 4096;

void* LzmaAlloc(void*, size_t count, size_t size)
{
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    return malloc_internal(count * size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

void LzmaFree(void*, void* p)
{
    KAVEX_FREE(kMemFile, p);
}

const lzma_allocator kLzmaAllocator = {LzmaAlloc, LzmaFree, nullptr};

// How a decoding step ended, in the terms the callers need.
enum LzmaStatus
{
    kLzmaStatusFinishedWithMark,
    kLzmaStatusNotFinished,
    kLzmaStatusNeedsMoreInput,
};

// A raw LZMA1 decoder over liblzma, set up from the 5 property bytes.
struct LzmaDecoder
{
    lzma_stream stream;
    bool initialised;
    bool finished;

    LzmaDecoder() : stream(LZMA_STREAM_INIT), initialised(false), finished(false) {}

    // With a known size the stream must end exactly there, with or
    // without an end mark; without one it runs to its end mark.
    bool Init(const uint8_t* properties, uint32_t dictionaryLimit, uint64_t knownSize = UINT64_MAX)
    {
        unsigned d = properties[0];
        if (d >= 9 * 5 * 5)
            return false;
        lzma_options_lzma options;
        memset(&options, 0, sizeof(options));
        options.lc = d % 9;
        d /= 9;
        options.lp = d % 5;
        options.pb = d / 5;
        uint32_t dictionary = static_cast<uint32_t>(properties[1]) | static_cast<uint32_t>(properties[2]) << 8 |
                              static_cast<uint32_t>(properties[3]) << 16 | static_cast<uint32_t>(properties[4]) << 24;
        if (dictionary > dictionaryLimit)
            dictionary = dictionaryLimit;
        if (dictionary < kMinDictionarySize)
            dictionary = kMinDictionarySize;
        options.dict_size = dictionary;

        if (knownSize != UINT64_MAX)
        {
            options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
            options.ext_size_low = static_cast<uint32_t>(knownSize);
            options.ext_size_high = static_cast<uint32_t>(knownSize >> 32);
        }

        lzma_filter filters[2];
        filters[0].id = knownSize != UINT64_MAX ? LZMA_FILTER_LZMA1EXT : LZMA_FILTER_LZMA1;
        filters[0].options = &options;
        filters[1].id = LZMA_VLI_UNKNOWN;
        filters[1].options = nullptr;

        Free();
        stream = LZMA_STREAM_INIT;
        stream.allocator = &kLzmaAllocator;
        if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
        {
            lzma_end(&stream);
            return false;
        }
        initialised = true;
        finished = false;
        return true;
    }

    void Free()
    {
        if (initialised)
            lzma_end(&stream);
        initialised = false;
    }

    // Decodes until the output is full, the input is used up or the end
    // mark is read. With finish set, a full output must also be the end of
    // the stream. False on damaged data. A full output is followed by one
    // look for an end mark right behind it. With anyStopAtFullOutput that
    // look only counts when it finds the mark: what it read otherwise stays
    // unconsumed and anything it found wrong is left for a later caller,
    // since decoding has stopped before those bytes.
    bool Decode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize, bool finish, size_t& consumed,
                size_t& produced, LzmaStatus& status, bool anyStopAtFullOutput = false)
    {
        consumed = 0;
        produced = 0;
        if (finished)
        {
            status = kLzmaStatusFinishedWithMark;
            return true;
        }
        stream.next_in = in;
        stream.avail_in = inSize;
        stream.next_out = out;
        stream.avail_out = outSize;
        lzma_ret ret = LZMA_OK;
        while (stream.avail_out != 0)
        {
            const size_t before = stream.avail_in + stream.avail_out;
            ret = lzma_code(&stream, LZMA_RUN);
            if (ret != LZMA_OK || stream.avail_in + stream.avail_out == before)
                break;
        }
        size_t uncounted = 0; // input read by a look that found no end mark
        if (ret == LZMA_OK && stream.avail_out == 0)
        {
            // A stream that ends exactly at the end of the output reports
            // its end on the next call.
            const size_t availInBefore = stream.avail_in;
            ret = lzma_code(&stream, LZMA_RUN);
            if (ret == LZMA_BUF_ERROR)
                ret = LZMA_OK;
            if (ret != LZMA_STREAM_END && anyStopAtFullOutput)
            {
                uncounted = availInBefore - stream.avail_in;
                ret = LZMA_OK;
            }
        }
        if (ret == LZMA_OK && stream.avail_out == 0 && finish)
        {
            // The stream must end here: one more byte of output means it
            // goes on beyond the space it was given.
            uint8_t probe;
            stream.next_out = &probe;
            stream.avail_out = 1;
            ret = lzma_code(&stream, LZMA_RUN);
            if (ret == LZMA_OK && stream.avail_out == 0)
                return false;
            stream.avail_out = 0;
        }
        consumed = inSize - stream.avail_in - uncounted;
        produced = outSize - stream.avail_out;
        if (ret == LZMA_STREAM_END)
        {
            finished = true;
            status = kLzmaStatusFinishedWithMark;
            return true;
        }
        if (ret != LZMA_OK && ret != LZMA_BUF_ERROR)
            return false;
        status = stream.avail_out == 0 ? kLzmaStatusNotFinished : kLzmaStatusNeedsMoreInput;
        return true;
    }
};

// A stream's dictionary grows with its output instead of being taken whole
// from the property bytes, which any input may set to the largest size: a
// back reference never reaches further than the bytes produced so far, so
// a decoder whose dictionary has not yet wrapped decodes exactly as one
// with the declared size. A larger dictionary means a new decoder that
// decodes the stream again from its start (kept in history) up to the
// output already handed out; once the declared size is reached the
// history is dropped. The dictionary is never larger than the declared
// size, nor than the larger of the first size and kStreamDictionaryGrowth
// times the output, and the history holds only input the caller has
// handed in.
struct LzmaStreamState
{
    LzmaDecoder decoder;
    bool started;
    uint8_t properties[kPropertySize];
    uint32_t dictionary;            // the decoder's
    uint32_t declaredDictionary;    // what the properties ask, capped
    uint64_t produced;              // output of the stream so far
    dynamic_array<uint8_t> history; // all input consumed, while dictionary < declaredDictionary
    // The last decoding step filled its output and looked for an end mark
    // behind it: a decoder that replays the history stops at the same input.
    bool atOutputBoundary;

    LzmaStreamState()
        : started(false), dictionary(0), declaredDictionary(0), produced(0), history(kMemFile), atOutputBoundary(false)
    {
    }
    ~LzmaStreamState()
    {
        if (started)
            decoder.Free();
    }
};

uint32_t DeclaredDictionarySize(const uint8_t* properties)
{
    const uint32_t dictionary = static_cast<uint32_t>(properties[1]) | static_cast<uint32_t>(properties[2]) << 8 |
                                static_cast<uint32_t>(properties[3]) << 16 | static_cast<uint32_t>(properties[4]) << 24;
    if (dictionary > LzmaDecompressor::kMaxStreamDictionarySize)
        return LzmaDecompressor::kMaxStreamDictionarySize;
    return dictionary < kMinDictionarySize ? kMinDictionarySize : dictionary;
}

void Append(dynamic_array<uint8_t>& to, const uint8_t* bytes, size_t count)
{
    if (count == 0)
        return;
    const size_t at = to.size();
    to.resize_uninitialized(at + count, kResizeDoubling);
    memcpy(to.data() + at, bytes, count);
}

// Gives the stream a dictionary of next bytes: a new decoder runs over the
// history up to the output already handed out, discarding it, and replaces
// the old one. Only at an output boundary (see atOutputBoundary).
bool GrowDictionary(LzmaStreamState& s, uint32_t next)
{
    LzmaDecoder decoder;
    if (!decoder.Init(s.properties, next))
        return false;
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    scratch.resize_uninitialized(64 * 1024);
    size_t position = 0;
    uint64_t replayed = 0;
    while (replayed < s.produced)
    {
        const uint64_t left = s.produced - replayed;
        const size_t room = left < scratch.size() ? static_cast<size_t>(left) : scratch.size();
        size_t used, made;
        LzmaStatus status;
        if (!decoder.Decode(s.history.data() + position, s.history.size() - position, scratch.data(), room, false, used,
                            made, status) ||
            (used == 0 && made == 0) || (status == kLzmaStatusFinishedWithMark && replayed + made < s.produced))
        {
            decoder.Free();
            return false; // cannot happen for the input that produced this output
        }
        position += used;
        replayed += made;
    }
    // Stopped at the same output boundary, the new decoder has consumed the
    // same input.
    if (position != s.history.size())
    {
        decoder.Free();
        return false;
    }
    s.decoder.Free();
    s.decoder = decoder;
    s.dictionary = next;
    if (next == s.declaredDictionary)
        s.history.clear();
    return true;
}
} // namespace

namespace
{
// One memory block into a destination of the given capacity. With
// fillsCapacity the block must decode to exactly that many bytes, ending
// there with or without an end mark; otherwise decoding stops at the end
// mark or at a full destination, whichever comes first, and only input
// that runs out before either is refused.
bool DecodeBlock(const uint8_t* in, size_t inSize, uint8_t* out, size_t capacity, bool fillsCapacity, size_t& consumed,
                 size_t& produced)
{
    // Back references never reach past the output, so the dictionary need
    // not be larger than the destination whatever the properties claim.
    const uint32_t limit = capacity < LzmaDecompressor::kMaxStreamDictionarySize
                               ? static_cast<uint32_t>(capacity)
                               : LzmaDecompressor::kMaxStreamDictionarySize;
    LzmaDecoder decoder;
    if (!decoder.Init(in, limit, fillsCapacity ? capacity : UINT64_MAX))
        return false;
    LzmaStatus status;
    const bool ok = decoder.Decode(in + kPropertySize, inSize - kPropertySize, out, capacity, false, consumed, produced,
                                   status, !fillsCapacity);
    decoder.Free();
    if (!ok)
        return false;
    if (fillsCapacity)
        return produced == capacity && status == kLzmaStatusFinishedWithMark;
    return status != kLzmaStatusNeedsMoreInput;
}
} // namespace

bool LzmaDecompressor::DecompressMemory(const void* source, size_t* sourceSize, void* destination,
                                        size_t* destinationSize) const
{
    if (*sourceSize < kPropertySize)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t consumed, produced;
    // Most callers know the decoded size and give exactly that much room:
    // decoded as a block of that size, the consumed count ends at the
    // block's last byte also without an end mark. Any other block is
    // decoded again in the mode that may stop anywhere.
    if (!DecodeBlock(in, *sourceSize, out, *destinationSize, true, consumed, produced) &&
        !DecodeBlock(in, *sourceSize, out, *destinationSize, false, consumed, produced))
        return false;
    *sourceSize = consumed + kPropertySize;
    *destinationSize = produced;
    return true;
}

bool LzmaDecompressor::DecompressStreamInit(void** state) const
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(*state);
    if (s == nullptr)
    {
        s = new (KAVEX_MALLOC_ALIGNED(kMemFile, sizeof(LzmaStreamState), 16)) LzmaStreamState();
        *state = s;
    }
    else if (s->started)
        s->decoder.Free();
    s->decoder.finished = false;
    s->started = false;
    s->produced = 0;
    s->history.clear();
    s->atOutputBoundary = false;
    return true;
}

void LzmaDecompressor::DecompressStreamDeinit(void* state) const
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr)
        return;
    s->~LzmaStreamState();
    KAVEX_FREE(kMemFile, s);
}

bool LzmaDecompressor::DecompressStream(void* state, const void* source, size_t* sourceSize, void* destination,
                                        size_t* destinationSize, bool final) const
{
    LzmaStreamState* s = static_cast<LzmaStreamState*>(state);
    if (s == nullptr)
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    size_t taken = 0;
    if (!s->started)
    {
        if (*sourceSize < kPropertySize)
            return false;
        memcpy(s->properties, in, kPropertySize);
        s->declaredDictionary = DeclaredDictionarySize(in);
        s->dictionary =
            s->declaredDictionary < m_FirstStreamDictionarySize ? s->declaredDictionary : m_FirstStreamDictionarySize;
        if (!s->decoder.Init(in, s->dictionary))
            return false;
        s->started = true;
        taken = kPropertySize;
    }

    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t capacity = *destinationSize;
    size_t produced = 0;
    for (;;)
    {
        const bool growing = s->dictionary < s->declaredDictionary && !s->decoder.finished;
        if (growing && s->atOutputBoundary)
        {
            // Grow when the dictionary is full, or early when it may reach
            // the declared size or at least double: replays stay short.
            const uint64_t ahead = s->produced * kStreamDictionaryGrowth;
            const uint32_t want = ahead < s->declaredDictionary ? static_cast<uint32_t>(ahead) : s->declaredDictionary;
            if (want > s->dictionary && (s->produced == s->dictionary || want == s->declaredDictionary ||
                                         want >= static_cast<uint64_t>(s->dictionary) * 2))
            {
                if (!GrowDictionary(*s, want))
                    return false;
                continue;
            }
        }
        const uint8_t* input = in + taken;
        const size_t available = *sourceSize - taken;
        // The dictionary must not wrap while it may still have to grow.
        size_t room = capacity - produced;
        bool limited = false;
        if (growing && s->dictionary - s->produced < room)
        {
            room = static_cast<size_t>(s->dictionary - s->produced);
            limited = true;
        }
        if (limited && room == 0)
            return false; // full, and it could not grow here
        size_t used = 0, made = 0;
        LzmaStatus status = kLzmaStatusNotFinished;
        const bool finish = final && !limited;
        if (!s->decoder.Decode(input, available, out + produced, room, finish, used, made, status))
            return false;
        // A final step may have looked one byte further than a replay would.
        s->atOutputBoundary = status == kLzmaStatusNotFinished && !finish;
        if (growing)
            Append(s->history, input, used);
        taken += used;
        s->produced += made;
        produced += made;
        if (!limited || status != kLzmaStatusNotFinished || produced == capacity)
            break;
    }
    *sourceSize = taken;
    *destinationSize = produced;
    return true;
}
