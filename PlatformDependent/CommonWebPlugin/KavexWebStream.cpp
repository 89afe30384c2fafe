#include "PlatformDependent/CommonWebPlugin/KavexWebStream.h"

#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/WebRequest/WWW.h"

namespace
{
// The stream operation, with whether its archive came from the disk cache
// in view.
class WebStreamLoadOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit WebStreamLoadOperation(MemLabelId label) : AssetBundleLoadFromStreamAsyncOperation(label) {}
    bool IsStorageCached() const { return m_StorageIsCached; }

protected:
    ~WebStreamLoadOperation() override {}
};

// Taken recursively: the stream functions lock it again while the list walk
// holds it.
Mutex gKavexWebStreamsMutex;
KavexWebStreamListNode* s_KavexWebStreams = nullptr;
KavexWebStream* s_CurrentKavexWebStream = nullptr;

RegisterRuntimeInitializeAndCleanup s_KavexWebStreamsRegistration(&InitializeKavexWebStreams, &CleanupKavexWebStreams,
                                                                  0);

WebStreamLoadOperation* OperationOf(AssetBundleLoadFromStreamAsyncOperation* operation)
{
    return static_cast<WebStreamLoadOperation*>(operation);
}

const int kWaitStepMilliseconds = 1;
} // namespace

KavexWebStream::KavexWebStream(const core::string& url, const CachedAssetBundle& cachedBundle, uint32_t crc,
                               bool useCache)
    : KavexWebStreamListNode{nullptr, nullptr}, m_ReferenceCount(0), m_BytesReceived(0), m_Ready(false),
      m_DownloadComplete(0), m_Error(false), m_Cached(false), m_ErrorMessage(kMemFile), m_Download(nullptr),
      m_Operation(nullptr), m_AssetBundleInstanceID(0)
{
    WebStreamLoadOperation* operation = NewAsyncOperation<WebStreamLoadOperation>(kMemDefault);
    operation->m_NameForMessages = url;
    if (useCache)
        operation->m_CachePath = Cache::URLToCachePath(url, cachedBundle.name, cachedBundle.hash);
    operation->m_ExpectedCrc = crc;
    // The converter decodes on its own thread and waits there for bytes
    // that have not arrived yet.
    operation->m_BlockingFeed = true;
    m_Operation = operation;

    Mutex::AutoLock lock(gKavexWebStreamsMutex);
    if (s_KavexWebStreams != nullptr)
    {
        ++m_ReferenceCount;
        next = s_KavexWebStreams->next;
        previous = s_KavexWebStreams;
        s_KavexWebStreams->next->previous = this;
        s_KavexWebStreams->next = this;
    }
}

KavexWebStream::~KavexWebStream()
{
    Assert(next == nullptr && previous == nullptr);
    if (m_Operation != nullptr)
    {
        // The creator's reference and the one of the work in flight, which
        // nothing integrated.
        m_Operation->Release();
        m_Operation->Release();
        m_Operation = nullptr;
    }
    if (m_Download != nullptr)
        m_Download->Release();
    if (s_CurrentKavexWebStream == this)
        s_CurrentKavexWebStream = nullptr;
}

void KavexWebStream::Retain()
{
    Mutex::AutoLock lock(gKavexWebStreamsMutex);
    ++m_ReferenceCount;
}

void KavexWebStream::Release()
{
    Mutex::AutoLock lock(gKavexWebStreamsMutex);
    DropReference();
}

void KavexWebStream::DropReference()
{
    Assert(m_ReferenceCount > 0);
    if (--m_ReferenceCount > 0)
        return;
    Unlink();
    KAVEX_DELETE(this, kMemFile);
}

void KavexWebStream::Unlink()
{
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    next = previous = nullptr;
}

void KavexWebStream::RetainDownload(WWW* download)
{
    if (download != nullptr)
        download->Retain();
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = download;
}

void KavexWebStream::FeedDownloadData(const uint8_t* data, int size, bool isLastChunk)
{
    Assert(size >= 0);
    if (m_Operation == nullptr)
        return;
    m_BytesReceived += static_cast<size_t>(size);
    if (!m_Error && !m_Operation->FeedStream(data, static_cast<size_t>(size)))
    {
        m_ErrorMessage = m_Operation->GetResultStr();
        m_Error = true;
    }
    if (!m_Error && isLastChunk)
    {
        if (m_Operation->FinalizeStream())
            m_Cached = OperationOf(m_Operation)->IsStorageCached();
        else
        {
            m_ErrorMessage = m_Operation->GetResultStr();
            m_Error = true;
        }
    }
    if (isLastChunk)
        Kavex::atomic_store_explicit(&m_DownloadComplete, 1, Kavex::memory_order_release);
}

void KavexWebStream::UpdateProgress()
{
    // A failed stream leaves the list too (never ready): listed, it would
    // keep its operation until the runtime shuts down. So does one whose
    // bundle was taken before this update saw it complete (its operation
    // is gone then).
    if (!m_Error && !IsDownloadComplete())
        return;
    if (!m_Error)
        m_Ready = true;
    Mutex::AutoLock lock(gKavexWebStreamsMutex);
    if (next != nullptr)
    {
        Unlink();
        DropReference();
    }
}

void KavexWebStream::UpdateAllKavexWebStreams()
{
    Mutex::AutoLock lock(gKavexWebStreamsMutex);
    if (s_KavexWebStreams == nullptr)
        return;
    // Oldest first; the update may unlink (and destroy) the stream, so the
    // next one is taken before it.
    for (KavexWebStreamListNode* node = s_KavexWebStreams->previous; node != s_KavexWebStreams;)
    {
        KavexWebStreamListNode* newer = node->previous;
        static_cast<KavexWebStream*>(node)->UpdateProgress();
        node = newer;
    }
}

size_t KavexWebStream::GetListedStreamCount()
{
    Mutex::AutoLock lock(gKavexWebStreamsMutex);
    size_t count = 0;
    if (s_KavexWebStreams != nullptr)
        for (KavexWebStreamListNode* node = s_KavexWebStreams->next; node != s_KavexWebStreams; node = node->next)
            ++count;
    return count;
}

void KavexWebStream::WaitForThreadDecompression()
{
    while (!IsDownloadComplete())
        Thread::Sleep(kWaitStepMilliseconds / 1000.0);
    UpdateProgress();
}

void KavexWebStream::SetDecompressionPriority(ThreadPriority priority)
{
    if (m_Operation != nullptr)
        m_Operation->SetPriority(priority);
}

float KavexWebStream::GetProgressUntilLoadable() const
{
    if (m_Operation != nullptr)
        return m_Operation->GetProgress();
    return IsDownloadComplete() ? 1.0f : 0.0f;
}

uint64_t KavexWebStream::GetEstimatedDownloadSize() const
{
    return m_Operation != nullptr ? m_Operation->GetExpectedStreamSize() : 0;
}

int KavexWebStream::GetAssetBundleInstanceId()
{
    if (m_AssetBundleInstanceID != 0)
        return m_AssetBundleInstanceID;
    // Integrating before the last chunk would end the load half-fed.
    if (m_Error || m_Operation == nullptr || !IsDownloadComplete())
        return 0;
    m_Operation->IntegrateImmediately();
    const int produced = m_Operation->GetAssetBundleInstanceID();
    if (produced != 0)
    {
        Object* bundle = Object::IDToPointer(produced);
        if (bundle == nullptr)
            bundle = ReadObjectFromPersistentManager(produced);
        if (bundle != nullptr)
            m_AssetBundleInstanceID = bundle->GetInstanceID();
    }
    m_Operation->Release();
    m_Operation = nullptr;
    return m_AssetBundleInstanceID;
}

void InitializeKavexWebStreams(void*)
{
    Mutex::AutoLock lock(gKavexWebStreamsMutex);
    if (s_KavexWebStreams != nullptr)
        return;
    s_KavexWebStreams = KAVEX_NEW(KavexWebStreamListNode, kMemFile);
    s_KavexWebStreams->previous = s_KavexWebStreams->next = s_KavexWebStreams;
}

void CleanupKavexWebStreams(void*)
{
    Mutex::AutoLock lock(gKavexWebStreamsMutex);
    if (s_KavexWebStreams == nullptr)
        return;
    while (s_KavexWebStreams->next != s_KavexWebStreams)
    {
        KavexWebStream* stream = static_cast<KavexWebStream*>(s_KavexWebStreams->next);
        stream->Unlink();
        stream->DropReference();
    }
    KAVEX_DELETE(s_KavexWebStreams, kMemFile);
    s_KavexWebStreams = nullptr;
}

KavexWebStream* GetKavexWebStream()
{
    if (s_CurrentKavexWebStream == nullptr)
        printf_console("Web Stream is Null\n");
    return s_CurrentKavexWebStream;
}

void SetKavexWebStream(KavexWebStream* stream)
{
    s_CurrentKavexWebStream = stream;
}

namespace KavexWebStream_Static
{
void WriteBigEndian(std::vector<uint8_t>& bytes, int value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    bytes.push_back(static_cast<uint8_t>(bits >> 24));
    bytes.push_back(static_cast<uint8_t>(bits >> 16));
    bytes.push_back(static_cast<uint8_t>(bits >> 8));
    bytes.push_back(static_cast<uint8_t>(bits));
}

void WriteString(std::vector<uint8_t>& bytes, const core::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

bool ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, unsigned& out)
{
    if (end - cursor < 4)
        return false;
    out = (static_cast<unsigned>(cursor[0]) << 24) | (static_cast<unsigned>(cursor[1]) << 16) |
          (static_cast<unsigned>(cursor[2]) << 8) | static_cast<unsigned>(cursor[3]);
    cursor += 4;
    return true;
}

bool ReadString(const uint8_t*& cursor, const uint8_t* end, core::string* out)
{
    for (const uint8_t* at = cursor; at < end; ++at)
        if (*at == 0)
        {
            if (out != nullptr)
                out->assign(reinterpret_cast<const char*>(cursor), static_cast<size_t>(at - cursor));
            cursor = at + 1;
            return true;
        }
    return false;
}
} // namespace KavexWebStream_Static
