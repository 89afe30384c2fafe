#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/AsyncFence.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;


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
