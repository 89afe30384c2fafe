#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

// Buffered file streams in the shape rapidjson's readers and writers expect
// (Peek/Take/Tell, Put/Flush). Both move the file's bytes in chunks of
// kJSONStreamChunkSize through a FileAccessor, one file call a chunk, and
// never hold more than one chunk. One stream belongs to one thread.
constexpr size_t kJSONStreamChunkSize = 65536;

// Reads a file. After the last byte (or when the file could not be opened)
// every Peek and Take gives 0, which ends a parse; a missing or empty file
// therefore parses as an empty document.
class JSONBufferedReadStream
{
public:
    typedef char Ch;

    JSONBufferedReadStream(const std::string& path, const MemLabelId& label);
    ~JSONBufferedReadStream();
    JSONBufferedReadStream(const JSONBufferedReadStream&) = delete;
    JSONBufferedReadStream& operator=(const JSONBufferedReadStream&) = delete;

    char Peek() const { return m_Opened ? *m_Position : '\0'; }
    char Take()
    {
        if (!m_Opened)
            return '\0';
        const char c = *m_Position;
        Read();
        return c;
    }
    // Bytes consumed so far.
    size_t Tell() const
    {
        return m_Opened ? static_cast<size_t>(m_Position - m_Buffer) + static_cast<size_t>(m_BufferOffset) : 0;
    }
    size_t Size() const { return kJSONStreamChunkSize; }
    void Read()
    {
        if (m_Position < m_LastValid)
            ++m_Position;
        else if (!m_EndOfFile)
            Fill();
    }

    bool IsOpened() const { return m_Opened; }
    // False when a read of the file failed (the stream then ends there).
    bool IsGood() const { return !m_ReadFailed; }

    // Unused parts of rapidjson's stream concept.
    char* PutBegin() { return nullptr; }
    void Put(char) {}
    void Flush() {}
    size_t PutEnd(char*) { return 0; }

private:
    void Fill();

    MemLabelId m_Label;
    FileAccessor m_File;
    // One byte more than a chunk: room for the NUL after a short fill.
    char* m_Buffer;
    char* m_LastValid;
    char* m_Position;
    size_t m_CountRead;
    uint64_t m_BufferOffset;
    bool m_EndOfFile;
    bool m_Opened;
    bool m_ReadFailed;
};

// Writes a file, created or emptied at construction. Put fills the chunk
// and writes it when full; Flush writes what is buffered. Every write and
// the close are checked: IsGood turns false at the first failure, and Close
// reports the whole stream's success.
class JSONBufferedWriteStream
{
public:
    typedef char Ch;

    JSONBufferedWriteStream(const std::string& path, const MemLabelId& label);
    // Writes what is buffered and closes (when Close was not called).
    ~JSONBufferedWriteStream();
    JSONBufferedWriteStream(const JSONBufferedWriteStream&) = delete;
    JSONBufferedWriteStream& operator=(const JSONBufferedWriteStream&) = delete;

    void Put(char c)
    {
        if (!m_Opened)
            return;
        if (m_Position == m_BufferEnd)
            Flush();
        *m_Position++ = c;
    }
    void Flush();
    size_t Size() const { return kJSONStreamChunkSize; }

    bool IsOpened() const { return m_Opened; }
    // False when the file could not be opened or a write failed.
    bool IsGood() const { return m_Good; }
    // Flushes and closes; false when opening, any write or the close
    // failed. Later Puts are ignored.
    bool Close();

    // Unused parts of rapidjson's stream concept.
    char Peek() const { return '\0'; }
    char Take() { return '\0'; }
    size_t Tell() const { return 0; }
    char* PutBegin() { return nullptr; }
    size_t PutEnd(char*) { return 0; }

private:
    MemLabelId m_Label;
    FileAccessor m_File;
    char* m_Buffer;
    char* m_BufferEnd;
    char* m_Position;
    uint64_t m_Written;
    bool m_Opened;
    bool m_Good;
    bool m_Closed;
};
