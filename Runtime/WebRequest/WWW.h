#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

class AudioClip;
class KavexWebStream;

// The legacy download object: one request, its progress, its bytes and its
// error. Reference counted (the creator holds the first reference; the last
// Release destroys it). The kinds of download derive from it; the cached
// download (WWWCached) is one.
//
// This player has no network transport of its own yet: WWW::Create asks
// the installed WWWTransport for the download, and without one answers a
// download that has already failed. Tests install a transport that serves
// scripted downloads (WWWFakeDownload).
//
// Threads: the main thread calls every operation; the error text is guarded
// by its mutex, as a transport may set it from its own thread.
class WWW
{
public:
    enum Type
    {
        kTypePlain = 0,
        kTypeCached = 2,
    };
    typedef std::map<core::string, core::string> HeaderMap;

    void Retain();
    // The last release destroys the download.
    void Release();

    // The downloaded bytes and their count; the partial forms while in
    // progress. Null and 0 when there is nothing.
    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    // Estimated seconds left.
    virtual double GetETA() = 0;
    virtual void LockPartialData() {}
    virtual void UnlockPartialData() {}
    virtual void Cancel() = 0;
    // The web stream's answer when there is one, else IsDownloadingDone.
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() { return 0.0f; }
    // Null when there is no error.
    virtual const char* GetError();
    virtual void SetError(const core::string& error);
    virtual const char* GetUrl() = 0;
    virtual const HeaderMap& GetResponseHeaders() { return m_ResponseHeaders; }
    // True when the download has finished or may be waited for.
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;
    virtual Type GetType() const { return kTypePlain; }
    // The web stream the download feeds its archive bytes into, or null.
    virtual KavexWebStream* GetKavexWebStream() { return m_KavexWebStream; }
    // Whether the download went into the disk cache.
    virtual bool IsCached();
    virtual int GetThreadPriority() const { return m_ThreadPriority; }
    virtual void SetThreadPriority(int priority) { m_ThreadPriority = priority; }
    virtual AudioClip* GetAudioClip() { return m_AudioClip; }
    virtual void SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }
    virtual bool IsDownloadingDone() = 0;
    // Whether the download's web stream failed with an error of its own
    // (while feeding or finalising a bundle into the cache). False without
    // a web stream.
    virtual bool HasWebStreamError();

    // A new download with one reference, from the installed transport.
    static WWW* Create(const core::string& url, const void* postData, size_t postLength, const HeaderMap* headers,
                       bool cache, const CachedAssetBundle& bundle, uint32_t crc);

    const CachedAssetBundle& GetCachedAssetBundle() const { return m_CachedAssetBundle; }
    uint32_t GetCRC() const { return m_CRC; }

protected:
    WWW(bool cached, const CachedAssetBundle& bundle, uint32_t crc);
    virtual ~WWW();
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // For the downloads: `data` holds every byte received so far, `size` of
    // them. Once the first bytes look like an archive file the download gets
    // a web stream (its url, bundle version, CRC and useCache, at the
    // download's thread priority), which is fed the bytes not fed before;
    // `finished` marks the last feed. Nothing for other data.
    void FeedKavexWebStream(const core::string& url, const uint8_t* data, size_t size, bool finished, bool useCache);

    Mutex m_ErrorMutex;
    core::string m_Error;
    CachedAssetBundle m_CachedAssetBundle;
    uint32_t m_CRC;
    bool m_Cached;
    HeaderMap m_ResponseHeaders;

private:
    volatile Kavex::atomic_word m_RefCount;
    KavexWebStream* m_KavexWebStream;
    size_t m_WebStreamFedBytes;
    // The first bytes were not an archive: no stream will be made.
    bool m_NotAnArchive;
    int m_ThreadPriority;
    AudioClip* m_AudioClip;
};

// What WWW::Create hands a request to.
struct WWWRequest
{
    core::string url;
    const void* postData;
    size_t postLength;
    WWW::HeaderMap headers;
    bool cache;
    CachedAssetBundle bundle;
    uint32_t crc;
};

class WWWTransport
{
public:
    virtual ~WWWTransport() {}
    // A new download with one reference; never null.
    virtual WWW* CreateDownload(const WWWRequest& request) = 0;
};

// Installs the transport WWW::Create uses (null: none) and returns the one
// installed before. Main thread.
WWWTransport* SetWWWTransport(WWWTransport* transport);

// A download whose state its transport sets: bytes arrive with Receive and
// the end comes with Finish. Done only when finished; BlockUntilDone does
// not wait (a scripted download that has not finished stays so).
class WWWFakeDownload : public WWW
{
public:
    WWWFakeDownload(const WWWRequest& request);

    // Bytes that start like an archive file also go into the download's
    // web stream.
    void Receive(const void* bytes, size_t count);
    void SetExpectedSize(size_t size) { m_ExpectedSize = size; }
    // Ends the download: stored in the cache or not, failed when the error
    // is not empty; with webStreamError, the failure was the web stream's.
    void Finish(bool cached, const core::string& error, bool webStreamError = false);
    const WWWRequest& GetRequest() const { return m_Request; }
    bool WasCancelled() const { return m_Cancelled; }

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override { return m_Data.empty() ? nullptr : m_Data.data(); }
    size_t GetSize() override { return m_Finished ? m_Data.size() : 0; }
    size_t GetPartialSize() override { return m_Data.size(); }
    double GetETA() override { return m_Finished ? 0.0 : 1.0; }
    void Cancel() override;
    float GetProgress() override;
    const char* GetUrl() override { return m_Request.url.c_str(); }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override {}
    bool IsDownloadingDone() override { return m_Finished; }
    bool HasWebStreamError() override { return m_WebStreamError || WWW::HasWebStreamError(); }

private:
    WWWRequest m_Request;
    std::vector<uint8_t> m_Data;
    size_t m_ExpectedSize;
    bool m_Finished;
    bool m_Cancelled;
    bool m_WebStreamError;
};
