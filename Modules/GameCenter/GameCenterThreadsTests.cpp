#include <cstdio>

#include "Modules/GameCenter/GameCenterTestFixture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
enum
{
    kQueueingThreads = 4,
    kRecordsPerThread = 200
};

struct QueueingThread
{
    Thread thread;
    int index = 0;

    static void* Run(void* data)
    {
        const QueueingThread& self = *static_cast<QueueingThread*>(data);
        for (int i = 0; i < kRecordsPerThread; ++i)
            GameCenter::TriggerCallbackOnMainThread("T", self.index, i);
        return nullptr;
    }
};

// Answers a share of the photo requests on a thread of its own, as the
// framework answers on threads of its choosing.
struct PhotoAnsweringThread
{
    Thread thread;
    std::vector<FakeGameKit::PhotoRequest> requests;

    static void* Run(void* data)
    {
        for (FakeGameKit::PhotoRequest& request : static_cast<PhotoAnsweringThread*>(data)->requests)
            request.completion(nullptr, GameCenterFixture::MakeError("none"));
        return nullptr;
    }
};
} // namespace

INTEGRATION_TEST_SUITE(GameCenterThreads)
{
    // Records queued from several threads while the main thread delivers:
    // every one arrives once, on the main thread, in each thread's order.
    TEST_FIXTURE(GameCenterFixture, QueueFromManyThreads_WhileTheMainThreadDelivers)
    {
        QueueingThread threads[kQueueingThreads];
        for (int t = 0; t < kQueueingThreads; ++t)
        {
            threads[t].index = t;
            threads[t].thread.SetName("GameCenterTestQueue");
            threads[t].thread.Run(&QueueingThread::Run, &threads[t]);
        }
        const int total = kQueueingThreads * kRecordsPerThread;
        int delivered = 0;
        for (int spins = 0; delivered < total && spins < 1000000; ++spins)
        {
            GameCenter::ExecuteGameCenterCallbacks();
            delivered = static_cast<int>(calls.Calls().size());
        }
        for (QueueingThread& thread : threads)
            thread.thread.WaitForExit(false);
        // A call delivers one record; on a busy machine the threads may
        // have queued most of theirs only after the loop above gave up.
        while (GameCenter::GetQueuedCallbackCount() > 0)
            GameCenter::ExecuteGameCenterCallbacks();

        const std::vector<RecordingGcScriptCalls::Call> received = calls.Calls();
        CHECK_EQUAL(total, static_cast<int>(received.size()));
        int next[kQueueingThreads] = {};
        for (const RecordingGcScriptCalls::Call& call : received)
        {
            CHECK(call.onMainThread);
            int thread = -1;
            int sequence = -1;
            CHECK_EQUAL(2, sscanf(call.text.c_str(), "T(%d, %d)", &thread, &sequence));
            if (thread < 0 || thread >= kQueueingThreads)
                continue;
            CHECK_EQUAL(next[thread], sequence);
            next[thread] = sequence + 1;
        }
    }

    // Photos answered on three threads at once: the image calls come on
    // those threads, and the listing ends once, on the main thread.
    TEST_FIXTURE(GameCenterFixture, PhotosAnsweredOnSeveralThreads_EndTheListingOnce)
    {
        const int players = 30;
        std::vector<GameKit::PlayerRef> list;
        for (int i = 0; i < players; ++i)
            list.push_back(MakePlayer("P", std::to_string(i).c_str()));
        GameCenter::GcLocalUser::GetInstance().LoadFriends(callback);
        gameKit.Take(gameKit.friendPlayerRequests)[0].completion(list, nullptr);
        std::vector<FakeGameKit::PhotoRequest> photos = gameKit.Take(gameKit.photoRequests);
        CHECK_EQUAL(static_cast<size_t>(players), photos.size());
        calls.Clear();

        PhotoAnsweringThread threads[3];
        for (size_t i = 0; i < photos.size(); ++i)
            threads[i % 3].requests.push_back(photos[i]);
        for (PhotoAnsweringThread& thread : threads)
        {
            thread.thread.SetName("GameCenterTestPhotos");
            thread.thread.Run(&PhotoAnsweringThread::Run, &thread);
        }
        for (PhotoAnsweringThread& thread : threads)
            thread.thread.WaitForExit(false);

        int imageCalls = 0;
        for (const RecordingGcScriptCalls::Call& call : calls.Calls())
        {
            CHECK(!call.onMainThread);
            imageCalls += call.text.compare(0, 15, "SetFriendImage(") == 0 ? 1 : 0;
        }
        CHECK_EQUAL(players, imageCalls);
        CHECK_EQUAL(1u, GameCenter::GetQueuedCallbackCount());
        calls.Clear();
        RunFrames(2);
        CHECK_EQUAL("TriggerFriendsCallbackWrapper(cb, 1)", calls.Text());
        CHECK(calls.Calls()[0].onMainThread);
    }
}
