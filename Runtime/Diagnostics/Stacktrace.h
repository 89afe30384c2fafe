#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ManagedStackFrame.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// A stack kept as bare addresses, innermost frame first, to be made readable
// later; the hash tells equal stacks apart cheaply.
struct SavedStacktrace
{
    dynamic_array<void*> frameAddresses;
    uint32_t frameHash = 0;
};

// Nothing to set up or tear down on this platform.
void InitializeStackWalker();
void CleanupStackWalker();

// The symbolised stack of the calling thread (at most 128 frames), one line
// a frame, without the first skipFrames frames; the first frame is this
// function itself.
core::string GetStacktrace(int skipFrames = 0);

// Appends one symbolised line (with its newline) per frame after the first
// skipFrames.
void StringifyPosixBacktrace(const void* const* frames, int count, int skipFrames, core::string& out);

// Captures at most maxFrames - 1 addresses after skipFrames into out (room
// for maxFrames entries), null-terminated; returns their hash.
uint32_t GetStacktracetNativeOption(void** out, int maxFrames, int skipFrames, bool option);
void GetStacktrace(SavedStacktrace& saved, int maxFrames, int skipFrames);
core::string GetReadableStackTrace(const SavedStacktrace& saved);
void GetReadableStackTrace(char* buffer, int bufferSize, void* const* frames, int count);
// At most maxFrames symbolised lines of the current stack, cut to the buffer.
void GetStacktrace(char* buffer, int bufferSize, int maxFrames);
dynamic_array<ManagedStackFrame> GetManagedStacktraceDetails(const SavedStacktrace& saved);

// A symbolised text read back into its columns.
class ParsedStackTrace
{
public:
    struct StackTraceLine
    {
        int frameIndex = 0;
        core::string address;
        core::string moduleName;
        core::string unused; // no column fills it
        core::string frameName;
    };

    ParsedStackTrace() {}
    explicit ParsedStackTrace(const core::string& text);

    void ParseAndAppendLine(const core::string& line);
    // Drops the frames in front of the first whose name contains the name.
    void StripFramesAboveName(const char* name);

    std::vector<StackTraceLine> frames;
};
