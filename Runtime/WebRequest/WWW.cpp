#include "Runtime/WebRequest/WWW.h"

#include <climits>
#include <cstring>

#include "PlatformDependent/CommonWebPlugin/KavexWebStream.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

namespace
{
WWWTransport* s_WWWTransport = nullptr;

const char* const kNoTransportError = "No web transport is available in this player";

enum ArchiveStart
{
    kArchiveStartUndecided,
    kArchiveStartYes,
    kArchiveStartNo
};

// Whether the bytes begin with one of the archive signatures and its zero
// byte; undecided while fewer bytes than a signature have arrived.
ArchiveStart StartsLikeArchive(const uint8_t* data, size_t size)
{
    bool undecided = false;
    for (const char* signature : ArchiveStorageHeader::kAllSignatures)
    {
        const size_t length = strlen(signature) + 1;
        const size_t compared = size < length ? size : length;
        if (memcmp(data, signature, compared) != 0)
            continue;
        if (compared == length)
            return kArchiveStartYes;
        undecided = true;
    }
    return undecided ? kArchiveStartUndecided : kArchiveStartNo;
}
} // namespace

WWW::WWW(bool cached, const CachedAssetBundle& bundle, uint32_t crc)
    : m_CachedAssetBundle(bundle), m_CRC(crc), m_Cached(cached), m_RefCount(1), m_KavexWebStream(nullptr),
      m_WebStreamFedBytes(0), m_NotAnArchive(false), m_ThreadPriority(2), m_AudioClip(nullptr)
{
}

WWW::~WWW()
{
    if (m_KavexWebStream != nullptr)
        m_KavexWebStream->Release();
}

bool WWW::HasWebStreamError()
{
    return m_KavexWebStream != nullptr && m_KavexWebStream->HasError();
}

void WWW::FeedKavexWebStream(const core::string& url, const uint8_t* data, size_t size, bool finished, bool useCache)
{
    if (m_NotAnArchive)
        return;
    if (m_KavexWebStream == nullptr)
    {
        const ArchiveStart start = size != 0 ? StartsLikeArchive(data, size) : kArchiveStartNo;
        if (start == kArchiveStartNo || (start == kArchiveStartUndecided && finished))
        {
            m_NotAnArchive = size != 0 || finished;
            return;
        }
        if (start == kArchiveStartUndecided)
            return;
        m_KavexWebStream = KAVEX_NEW(KavexWebStream, kMemFile)(url, m_CachedAssetBundle, m_CRC, useCache);
        m_KavexWebStream->SetDecompressionPriority(static_cast<ThreadPriority>(GetThreadPriority()));
        m_KavexWebStream->Retain();
    }
    // The stream takes int-sized feeds.
    while (m_WebStreamFedBytes < size)
    {
        const size_t left = size - m_WebStreamFedBytes;
        const int piece = left > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(left);
        const bool last = finished && static_cast<size_t>(piece) == left;
        m_KavexWebStream->FeedDownloadData(data + m_WebStreamFedBytes, piece, last);
        m_WebStreamFedBytes += static_cast<size_t>(piece);
        if (last)
            return;
    }
    if (finished)
        m_KavexWebStream->FeedDownloadData(nullptr, 0, true);
}

void WWW::Retain()
{
    Kavex::atomic_retain(&m_RefCount);
}

void WWW::Release()
{
    if (Kavex::atomic_release(&m_RefCount))
        delete this;
}

bool WWW::IsDone()
{
    // A failed download never feeds its stream's last chunk.
    if (m_KavexWebStream != nullptr && GetError() == nullptr)
        return m_KavexWebStream->IsFinished();
    return IsDownloadingDone();
}

const char* WWW::GetError()
{
    Mutex::AutoLock lock(m_ErrorMutex);
    return m_Error.empty() ? nullptr : m_Error.c_str();
}

void WWW::SetError(const core::string& error)
{
    Mutex::AutoLock lock(m_ErrorMutex);
    m_Error = error;
}

bool WWW::IsCached()
{
    return m_Cached;
}

WWWTransport* SetWWWTransport(WWWTransport* transport)
{
    WWWTransport* previous = s_WWWTransport;
    s_WWWTransport = transport;
    return previous;
}

WWW* WWW::Create(const core::string& url, const void* postData, size_t postLength, const HeaderMap* headers, bool cache,
                 const CachedAssetBundle& bundle, uint32_t crc)
{
    WWWRequest request{url, postData, postLength, headers != nullptr ? *headers : HeaderMap(), cache, bundle, crc};
    if (s_WWWTransport != nullptr)
        return s_WWWTransport->CreateDownload(request);
    WWWFakeDownload* failed = new WWWFakeDownload(request);
    failed->Finish(false, kNoTransportError);
    return failed;
}

WWWFakeDownload::WWWFakeDownload(const WWWRequest& request)
    : WWW(false, request.bundle, request.crc), m_Request(request), m_ExpectedSize(0), m_Finished(false),
      m_Cancelled(false), m_WebStreamError(false)
{
}

void WWWFakeDownload::Receive(const void* bytes, size_t count)
{
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_Data.insert(m_Data.end(), begin, begin + count);
    FeedKavexWebStream(m_Request.url, m_Data.data(), m_Data.size(), false, m_Request.cache);
}

void WWWFakeDownload::Finish(bool cached, const core::string& error, bool webStreamError)
{
    // A failed download ends its stream too, so the stream's load stops
    // waiting for bytes and the stream leaves the list.
    FeedKavexWebStream(m_Request.url, m_Data.data(), m_Data.size(), true, m_Request.cache);
    m_Cached = cached;
    m_WebStreamError = webStreamError;
    if (!error.empty())
        SetError(error);
    m_Finished = true;
}

const uint8_t* WWWFakeDownload::GetData()
{
    return m_Finished && !m_Data.empty() ? m_Data.data() : nullptr;
}

void WWWFakeDownload::Cancel()
{
    m_Cancelled = true;
    if (!m_Finished)
        Finish(false, "Cancelled");
}

float WWWFakeDownload::GetProgress()
{
    if (m_Finished)
        return 1.0f;
    if (m_ExpectedSize == 0)
        return 0.0f;
    const float progress = static_cast<float>(m_Data.size()) / static_cast<float>(m_ExpectedSize);
    return progress < 1.0f ? progress : 0.99f;
}

bool WWWFakeDownload::HasDownloadedOrMayBlock()
{
    if (const char* error = GetError())
    {
        ErrorString(core::string("You are trying to load data from a www stream which had the following error when "
                                 "downloading.\n") +
                    error);
        return false;
    }
    return true;
}
