#include "Runtime/JSONSerialize/JSONBufferedStreams.h"

#include "Runtime/Allocator/MemoryManager.h"

JSONBufferedReadStream::JSONBufferedReadStream(const std::string& path, const MemLabelId& label)
    : m_Label(label), m_Buffer(nullptr), m_LastValid(nullptr), m_Position(nullptr), m_CountRead(0),
      m_BufferOffset(0), m_EndOfFile(false), m_Opened(false), m_ReadFailed(false)
{
    m_Buffer = static_cast<char*>(KAVEX_MALLOC_ALIGNED(m_Label, kJSONStreamChunkSize + 1, 16));
    if (m_Buffer == nullptr)
        return;
    if (!m_File.Open(path.c_str(), kReadPermission, kNormalBehavior))
        return;
    m_Opened = true;
    Fill();
}

JSONBufferedReadStream::~JSONBufferedReadStream()
{
    if (m_Opened)
        m_File.Close();
    if (m_Buffer != nullptr)
        KAVEX_FREE(m_Label, m_Buffer);
}

void JSONBufferedReadStream::Fill()
{
    m_BufferOffset += m_CountRead;
    uint64_t bytesRead = 0;
    // A read at or past the end succeeds with no bytes; a failure ends the
    // stream as if the file ended there.
    if (!m_File.Read(m_BufferOffset, kJSONStreamChunkSize, m_Buffer, &bytesRead))
    {
        m_ReadFailed = true;
        bytesRead = 0;
    }
    m_CountRead = static_cast<size_t>(bytesRead);
    m_Position = m_Buffer;
    if (m_CountRead < kJSONStreamChunkSize)
    {
        m_Buffer[m_CountRead] = '\0';
        m_LastValid = m_Buffer + m_CountRead;
        m_EndOfFile = true;
    }
    else
        m_LastValid = m_Buffer + m_CountRead - 1;
}

JSONBufferedWriteStream::JSONBufferedWriteStream(const std::string& path, const MemLabelId& label)
    : m_Label(label), m_Buffer(nullptr), m_BufferEnd(nullptr), m_Position(nullptr), m_Written(0), m_Opened(false),
      m_Good(false), m_Closed(false)
{
    m_Buffer = static_cast<char*>(KAVEX_MALLOC_ALIGNED(m_Label, kJSONStreamChunkSize, 16));
    if (m_Buffer == nullptr)
        return;
    m_BufferEnd = m_Buffer + kJSONStreamChunkSize;
    m_Position = m_Buffer;
    if (!m_File.Open(path.c_str(), kWritePermission, kNormalBehavior))
        return;
    m_Opened = true;
    m_Good = true;
}

JSONBufferedWriteStream::~JSONBufferedWriteStream()
{
    Close();
    if (m_Buffer != nullptr)
        KAVEX_FREE(m_Label, m_Buffer);
}

void JSONBufferedWriteStream::Flush()
{
    if (!m_Opened || m_Position == m_Buffer)
        return;
    const uint64_t size = static_cast<uint64_t>(m_Position - m_Buffer);
    uint64_t bytesWritten = 0;
    if (!m_File.Write(m_Written, size, m_Buffer, &bytesWritten) || bytesWritten != size)
        m_Good = false;
    m_Written += bytesWritten;
    m_Position = m_Buffer;
}

bool JSONBufferedWriteStream::Close()
{
    if (m_Closed || !m_Opened)
        return m_Good;
    m_Closed = true;
    Flush();
    if (!m_File.Close())
        m_Good = false;
    m_Opened = false;
    return m_Good;
}
