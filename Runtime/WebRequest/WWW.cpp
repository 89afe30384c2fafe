#include "Runtime/WebRequest/WWW.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
WWWTransport* s_WWWTransport = nullptr;

const char* const kNoTransportError = "No web transport is available in this player";
} // namespace

WWW::WWW(bool cached, const CachedAssetBundle& bundle, uint32_t crc)
    : m_CachedAssetBundle(bundle), m_CRC(crc), m_Cached(cached), m_RefCount(1), m_ThreadPriority(2),
      m_AudioClip(nullptr)
{
}

WWW::~WWW() {}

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
}

void WWWFakeDownload::Finish(bool cached, const core::string& error, bool webStreamError)
{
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
