#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

class AssetBundleLoadFromStreamAsyncOperation;
class WWW;

// A place in the list of live streams; the list's sentinel is one too.
struct KavexWebStreamListNode
{
    KavexWebStreamListNode* previous;
    KavexWebStreamListNode* next;
};

// Turns an asset-bundle archive that is still downloading into a loaded
// asset bundle, piece by piece while the download runs. The download (WWW)
// makes one when its first bytes look like an archive, feeds it every new
// block of bytes and finally takes the bundle from it. Decoding, caching and
// the CRC check are the stream load operation's, which the stream owns; the
// stream adds reference counting, the list of live streams, the ready state
// and progress, and the player-loop step "EarlyUpdate.UpdateAllKavexWebStreams".
//
// Lifecycle: created (in the list: one reference, plus the download's) ->
// receiving -> download complete (last chunk fed) or error -> ready (the
// first progress update after completion; it leaves the list) -> extracted
// (the operation integrated and dropped, the bundle's instance ID kept) ->
// destroyed by the last Release. A failed stream counts as finished, never
// becomes ready and gives instance ID 0.
//
// Threads: reference counts and the list are guarded by the recursive
// streams mutex, which the per-frame update holds while it walks the list.
// Feeding, queries and extraction run on the download's thread (the main
// thread); the operation decodes on its own thread.
class KavexWebStream : private KavexWebStreamListNode
{
public:
    // Streams are allocated with kMemFile and freed by the last Release.
    // useCache: the operation writes the archive into the disk cache entry
    // of the url, the bundle's name and hash.
    KavexWebStream(const core::string& url, const CachedAssetBundle& cachedBundle, uint32_t crc, bool useCache);

    void Retain();
    // The release that drops the count to 0 unlinks and destroys the stream.
    void Release();
    // Keeps the download alive until the stream is destroyed.
    void RetainDownload(WWW* download);

    // size bytes more of the archive; isLastChunk on the final feed (which
    // may carry no bytes). Nothing once the bundle was extracted.
    void FeedDownloadData(const uint8_t* data, int size, bool isLastChunk);
    // Ready once the download completed without error; the stream leaves
    // the list then, and also once it failed (not ready).
    void UpdateProgress();
    // UpdateProgress of every listed stream, oldest first.
    static void UpdateAllKavexWebStreams();
    // Sleeps in steps of 1 ms until the last chunk was fed, then
    // UpdateProgress. Another thread must be feeding.
    void WaitForThreadDecompression();
    void SetDecompressionPriority(ThreadPriority priority);

    bool IsReadyToPlay() const { return IsDownloadComplete() && m_Ready; }
    bool IsFinished() const { return m_Error || (IsDownloadComplete() && m_Ready); }
    bool IsCached() const { return m_Cached; }
    bool CanSceneBeLoaded(int) const { return IsReadyToPlay(); }
    // The operation's progress; without one 1 once the download completed.
    float GetProgressForScene(int) const { return GetProgressUntilLoadable(); }
    float GetProgressUntilLoadable() const;
    int GetTotalBytesUntilLoadable() const { return -1; }
    // The archive's size from its header; 0 without operation.
    uint64_t GetEstimatedDownloadSize() const;
    size_t GetBytesReceived() const { return m_BytesReceived; }
    bool HasError() const { return m_Error; }
    const core::string& GetErrorMessage() const { return m_ErrorMessage; }
    // Published with release order: a thread that waits for it sees what
    // the feeding thread wrote before.
    bool IsDownloadComplete() const
    {
        return Kavex::atomic_load_explicit(&m_DownloadComplete, Kavex::memory_order_acquire) != 0;
    }

    // The produced bundle's instance ID, integrating the operation at once
    // on the first call after the download completed; 0 after an error,
    // before completion or when nothing was produced.
    int GetAssetBundleInstanceId();

    // The listed streams (tests follow the list).
    static size_t GetListedStreamCount();

    // Only the last Release destroys a stream.
    ~KavexWebStream();

private:
    friend void InitializeKavexWebStreams(void*);
    friend void CleanupKavexWebStreams(void*);
    KavexWebStream(const KavexWebStream&) = delete;
    KavexWebStream& operator=(const KavexWebStream&) = delete;

    void Unlink();
    void DropReference();

    int m_ReferenceCount;
    size_t m_BytesReceived;
    bool m_Ready;
    volatile Kavex::atomic_word m_DownloadComplete;
    bool m_Error;
    bool m_Cached;
    core::string m_ErrorMessage;
    WWW* m_Download;
    AssetBundleLoadFromStreamAsyncOperation* m_Operation;
    int m_AssetBundleInstanceID;
};

// Creates and frees the list of live streams; registered with the ordered
// runtime initialisation and clean-up (order 0). The clean-up drops the
// list's reference of every stream still listed.
void InitializeKavexWebStreams(void* = nullptr);
void CleanupKavexWebStreams(void* = nullptr);

// The current web stream; null, with "Web Stream is Null" on the console,
// when there is none.
KavexWebStream* GetKavexWebStream();
void SetKavexWebStream(KavexWebStream* stream);

// Big-endian encoding of the stream's small records.
namespace KavexWebStream_Static
{
// Appends value, most significant byte first.
void WriteBigEndian(std::vector<uint8_t>& bytes, int value);
// Appends the text's bytes and one zero byte.
void WriteString(std::vector<uint8_t>& bytes, const core::string& text);
// Fewer than 4 bytes left: false, cursor unchanged; else the 4 bytes,
// most significant first, and the cursor past them.
bool ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, unsigned& out);
// No zero byte before end: false, cursor unchanged; else out (when given)
// takes the bytes before it and the cursor moves past it.
bool ReadString(const uint8_t*& cursor, const uint8_t* end, core::string* out);
} // namespace KavexWebStream_Static
