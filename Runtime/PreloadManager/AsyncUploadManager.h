#pragma once

#include <cstdint>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;

// A texture's pending upload to the graphics device: the command it waits
// for and that command's version when the fence was taken. Version 0 means
// no upload (non-textures and uploaded textures answer a zero fence).
struct AsyncFence
{
    uint32_t command;
    uint32_t version;
};
static_assert(sizeof(AsyncFence) == 8, "the fence is two 32-bit words");

// Asynchronous texture uploads as far as loading sees them. Textures register
// a pending upload with a command slot; finishing the upload moves the slot's
// version on, which is what fences compare. There is no graphics device in
// this build yet, so uploads are queued and finished by their owners (and by
// tests); TimeSlicedUpdate has nothing to drive.
//
// Thread contract: QueueUpload and GetAsyncFence may run on the loading
// thread, everything else on the main thread; one lock guards the tables.
class AsyncUploadManager
{
public:
    AsyncUploadManager();

    // One step of pending uploads, given per frame by the preload manager.
    void TimeSlicedUpdate();
    // The object's pending upload, or a zero fence (also for null).
    AsyncFence GetAsyncFence(const Object* object);
    // True when the fence's command has moved past the fence's version (an
    // unknown command counts as finished).
    bool HasCompleted(AsyncFence fence);

    // Starts an upload for the object of the instance ID (which may not be
    // loaded yet) and returns its fence.
    AsyncFence QueueUpload(int instanceID);
    // Finishes the upload the fence waits for.
    void CompleteUpload(AsyncFence fence);

private:
    struct Pending
    {
        int instanceID;
        AsyncFence fence;
    };
    Mutex m_Mutex;
    dynamic_array<uint32_t> m_CommandVersions; // index: command
    dynamic_array<Pending> m_Pending;
};

AsyncUploadManager& GetAsyncUploadManager();
