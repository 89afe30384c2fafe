#include "Runtime/Diagnostics/Stacktrace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/Word.h"

namespace
{
Mutex g_Mutex;

const int kMaxTextFrames = 128;
const int kStackAddressLimit = 499; // 1996 bytes of 32-bit addresses

// The line of one frame, in the columns the readers of traces expect: the
// frame number in four columns, the image name in 35, the address, then
// the symbol and the offset into it, separated by blanks. Symbols stay
// mangled so that no column holds a blank.
int FormatFrame(char* buffer, size_t size, int index, const void* address)
{
    Dl_info info;
    memset(&info, 0, sizeof(info));
    const char* image = "???";
    char fallbackSymbol[32];
    const char* symbol = fallbackSymbol;
    uintptr_t base = 0;
    if (dladdr(address, &info) != 0)
    {
        if (info.dli_fname != nullptr && info.dli_fname[0] != '\0')
        {
            const char* slash = strrchr(info.dli_fname, '/');
            image = slash != nullptr ? slash + 1 : info.dli_fname;
        }
        if (info.dli_sname != nullptr && info.dli_saddr != nullptr)
        {
            symbol = info.dli_sname;
            base = reinterpret_cast<uintptr_t>(info.dli_saddr);
        }
        else
            base = reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    if (symbol == fallbackSymbol)
        snprintf(fallbackSymbol, sizeof(fallbackSymbol), "0x%lx", static_cast<unsigned long>(base));
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    return snprintf(buffer, size, "%-4d%-35s 0x%016lx %s + %lu", index, image, static_cast<unsigned long>(at), symbol,
                    static_cast<unsigned long>(at - base));
}

// backtrace_symbols in our own columns: one malloc'd block of texts, freed
// with free(); null when out of memory.
char** SymbolizeFrames(const void* const* frames, int count)
{
    if (count <= 0)
        return nullptr;
    std::vector<core::string> lines(count);
    size_t total = sizeof(char*) * count;
    char line[1024];
    for (int i = 0; i < count; ++i)
    {
        FormatFrame(line, sizeof(line), i, frames[i]);
        lines[i] = line;
        total += lines[i].length() + 1;
    }
    char** texts = static_cast<char**>(malloc(total));
    if (texts == nullptr)
        return nullptr;
    char* cursor = reinterpret_cast<char*>(texts + count);
    for (int i = 0; i < count; ++i)
    {
        texts[i] = cursor;
        memcpy(cursor, lines[i].c_str(), lines[i].length() + 1);
        cursor += lines[i].length() + 1;
    }
    return texts;
}

uint32_t HashFrames(void* const* frames, int count)
{
    uint32_t hash = 0;
    for (int i = 0; i < count; ++i)
        hash = hash ^ (hash << 7) ^ (hash >> 21) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frames[i]));
    return hash;
}

// Address storage on the stack for small captures, from the temporary
// allocator for large ones.
class FrameStorage
{
public:
    explicit FrameStorage(int count) : m_Heap(nullptr)
    {
        if (count > kStackAddressLimit)
            m_Heap = static_cast<void**>(KAVEX_MALLOC(kMemTempAlloc, sizeof(void*) * count));
    }
    ~FrameStorage()
    {
        if (m_Heap != nullptr)
            KAVEX_FREE(kMemTempAlloc, m_Heap);
    }
    void** Get() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    void* m_Stack[kStackAddressLimit];
    void** m_Heap;
};
} // namespace

void InitializeStackWalker() {}

void CleanupStackWalker() {}

core::string GetStacktrace(int skipFrames)
{
    core::string text(kMemTempAlloc);
    Mutex::AutoLock lock(g_Mutex);
    void* frames[kMaxTextFrames];
    const int count = backtrace(frames, kMaxTextFrames);
    StringifyPosixBacktrace(frames, count, skipFrames, text);
    return text;
}

void StringifyPosixBacktrace(const void* const* frames, int count, int skipFrames, core::string& out)
{
    char** texts = SymbolizeFrames(frames, count);
    if (texts == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        if (skipFrames > 0)
        {
            --skipFrames;
            continue;
        }
        if (texts[i] == nullptr)
            continue;
        const char* text = texts[i];
        char* managed = nullptr;
        if (strlen(text) >= 3 && strstr(text, "???") != nullptr && IsMonoInitialized() && mono_pmip != nullptr &&
            (managed = mono_pmip(const_cast<void*>(frames[i]))) != nullptr)
        {
            out.append(text, strnlen(text, 4));
            out += "[Mono JITed code]                  ";
            out += managed;
        }
        else
            out += text;
        out += '\n';
    }
    free(texts);
}

uint32_t GetStacktracetNativeOption(void** out, int maxFrames, int skipFrames, bool)
{
    if (maxFrames < 1)
        return 0;
    if (skipFrames < 0)
        skipFrames = 0;
    FrameStorage storage(maxFrames + skipFrames);
    void** frames = storage.Get();
    const int captured = backtrace(frames, maxFrames - 1 + skipFrames);
    const int kept = captured > skipFrames ? captured - skipFrames : 0;
    memcpy(out, frames + skipFrames, sizeof(void*) * kept);
    out[kept] = nullptr;
    return HashFrames(out, kept);
}

void GetStacktrace(SavedStacktrace& saved, int maxFrames, int skipFrames)
{
    if (maxFrames < 1)
        maxFrames = 1;
    FrameStorage storage(maxFrames);
    void** frames = storage.Get();
    saved.frameHash = GetStacktracetNativeOption(frames, maxFrames, skipFrames, false);
    size_t count = 0;
    while (frames[count] != nullptr)
        ++count;
    if (saved.frameAddresses.capacity() < saved.frameAddresses.size() + count)
        saved.frameAddresses.reserve(saved.frameAddresses.size() + count);
    for (size_t i = 0; i < count; ++i)
        saved.frameAddresses.push_back(frames[i]);
}

core::string GetReadableStackTrace(const SavedStacktrace& saved)
{
    core::string text;
    StringifyPosixBacktrace(saved.frameAddresses.data(), static_cast<int>(saved.frameAddresses.size()), 0, text);
    return text;
}

void GetReadableStackTrace(char* buffer, int bufferSize, void* const* frames, int count)
{
    if (buffer == nullptr || bufferSize <= 0)
        return;
    buffer[0] = '\0';
    char** texts = SymbolizeFrames(frames, count);
    if (texts == nullptr)
        return;
    core::string joined(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        if (texts[i] == nullptr)
            continue;
        joined += texts[i];
        joined += '\n';
    }
    free(texts);
    const size_t length = std::min(joined.length(), static_cast<size_t>(bufferSize - 1));
    memcpy(buffer, joined.c_str(), length);
    buffer[length] = '\0';
}

void GetStacktrace(char* buffer, int bufferSize, int maxFrames)
{
    if (buffer == nullptr || bufferSize <= 0)
        return;
    void* frames[kMaxTextFrames];
    const int count = backtrace(frames, kMaxTextFrames);
    char** texts = SymbolizeFrames(frames, count);
    if (texts == nullptr)
        return;
    buffer[0] = '\0';
    char* cursor = buffer;
    int remaining = bufferSize;
    for (int i = 0; i < count && i < maxFrames && remaining > 0; ++i)
    {
        if (texts[i] == nullptr)
            continue;
        const int written = snprintf(cursor, remaining, "%s\n", texts[i]);
        if (written < 0)
            break;
        // A cut line ends the text: the cursor stays inside the buffer.
        const int advance = std::min(written, remaining - 1);
        cursor += advance;
        remaining -= written;
    }
    free(texts);
}

dynamic_array<ManagedStackFrame> GetManagedStacktraceDetails(const SavedStacktrace& saved)
{
    dynamic_array<ManagedStackFrame> frames(SetCurrentMemoryOwner(kMemDynamicArray));
    frames.reserve(saved.frameAddresses.size());
    for (size_t i = 0; i < saved.frameAddresses.size(); ++i)
    {
        ManagedStackFrame frame;
        if (TryGetManagedStackFrameDetails(saved.frameAddresses[i], frame))
            frames.push_back(frame);
    }
    return frames;
}

ParsedStackTrace::ParsedStackTrace(const core::string& text)
{
    std::vector<core::string> lines;
    Split(text, '\n', lines);
    frames.reserve(lines.size());
    for (const core::string& line : lines)
        ParseAndAppendLine(line);
}

void ParsedStackTrace::ParseAndAppendLine(const core::string& line)
{
    std::vector<core::string> pieces;
    Split(Trim(line, " \t"), ' ', pieces);
    StackTraceLine parsed;
    if (pieces.size() > 0)
        parsed.frameIndex = StringToInt(pieces[0].c_str());
    if (pieces.size() > 1)
        parsed.moduleName = pieces[1];
    if (pieces.size() > 2)
        parsed.address = pieces[2];
    if (pieces.size() > 3)
        parsed.frameName = pieces[3];
    frames.push_back(parsed);
}

void ParsedStackTrace::StripFramesAboveName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return;
    size_t first = 0;
    while (first < frames.size() && frames[first].frameName.find(name) == core::string::npos)
        ++first;
    frames.erase(frames.begin(), frames.begin() + first);
}
