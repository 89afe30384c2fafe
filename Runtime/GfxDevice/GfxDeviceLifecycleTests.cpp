#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const unsigned kLifecycleTimeoutMs = 10000;

volatile Kavex::atomic_word g_SharedDataDestroyed = 0;

struct CountedMeshData : SharedMeshData
{
    CountedMeshData() : SharedMeshData(kMemGfxDevice) {}
    ~CountedMeshData() override { Kavex::AtomicIncrement(&g_SharedDataDestroyed); }
};

// Records whether its pixels were already freed when the record went.
struct CountedTextureData : SharedTextureData
{
    bool* pixelsFreedFirst;
    explicit CountedTextureData(bool* freedFirst) : SharedTextureData(kMemTexture), pixelsFreedFirst(freedFirst) {}
    ~CountedTextureData() override
    {
        *pixelsFreedFirst = GetData() == nullptr;
        Kavex::AtomicIncrement(&g_SharedDataDestroyed);
    }
};

Kavex::atomic_word DestroyedCount()
{
    return Kavex::atomic_load_explicit(&g_SharedDataDestroyed, Kavex::memory_order_seq_cst);
}

// Two threads that each drop one reference once told to.
struct ReleasingThreads
{
    GfxDevice* device;
    SharedMeshData* data;
    Semaphore start, done;
    Thread threads[2];

    static void* Entry(void* argument)
    {
        ReleasingThreads* self = static_cast<ReleasingThreads*>(argument);
        CHECK(self->start.WaitForSignal(kLifecycleTimeoutMs));
        self->device->ReleaseSharedMeshData(self->data);
        self->done.Signal();
        return nullptr;
    }
};

// A device whose dynamic buffer is made slowly: the first creation holds
// until released, so a second thread asks while it is under way.
class SlowDynamicVBODevice : public GfxDeviceNull
{
public:
    volatile Kavex::atomic_word creations = 0;
    Semaphore creating, finishCreation;

protected:
    DynamicVBO* CreateDynamicVBO() override
    {
        if (Kavex::AtomicIncrement(&creations) == 1)
        {
            creating.Signal();
            CHECK(finishCreation.WaitForSignal(kLifecycleTimeoutMs));
        }
        return GfxDeviceNull::CreateDynamicVBO();
    }
};

struct DynamicVBOAsker
{
    GfxDevice* device;
    DynamicVBO* result = nullptr;
    Semaphore asking;
    Thread thread;

    static void* Entry(void* argument)
    {
        DynamicVBOAsker* self = static_cast<DynamicVBOAsker*>(argument);
        self->asking.Signal();
        self->result = self->device->GetDynamicVBO();
        return nullptr;
    }
};

std::vector<std::string> g_ReloadEvents;

struct ReloadHooksFixture
{
    GfxDeviceReloadHooks saved = SetGfxDeviceReloadHooks(
        {[] { g_ReloadEvents.push_back("textures"); }, [] { g_ReloadEvents.push_back("render textures"); }});
    ReloadHooksFixture() { g_ReloadEvents.clear(); }
    ~ReloadHooksFixture() { SetGfxDeviceReloadHooks(saved); }
};
} // namespace

UNIT_TEST_SUITE(GfxDeviceLifecycle)
{
    TEST(ReleaseSharedData_FreesOnTheLastReleaseOnly)
    {
        GfxDeviceNull device;
        const Kavex::atomic_word before = DestroyedCount();
        CountedMeshData* mesh = KAVEX_NEW(CountedMeshData, kMemGfxDevice)();
        mesh->AddRef();
        mesh->AddRef();
        for (int release = 0; release < 2; ++release)
        {
            device.ReleaseSharedMeshData(mesh);
            CHECK_EQUAL(before, DestroyedCount());
        }
        device.ReleaseSharedMeshData(mesh);
        CHECK_EQUAL(before + 1, DestroyedCount());

        bool pixelsFreedFirst = false;
        CountedTextureData* texture = KAVEX_NEW(CountedTextureData, kMemTexture)(&pixelsFreedFirst);
        texture->SetData(static_cast<uint8_t*>(KAVEX_MALLOC(kMemTexture, 64)), 64, kMemTexture);
        texture->AddRef();
        device.ReleaseSharedTextureData(texture);
        CHECK_EQUAL(before + 1, DestroyedCount());
        device.ReleaseSharedTextureData(texture);
        CHECK_EQUAL(before + 2, DestroyedCount());
        CHECK(pixelsFreedFirst);
        device.ReleaseSharedMeshData(nullptr);
        device.ReleaseSharedTextureData(nullptr);
    }

    TEST(ReleaseSharedData_FromTwoThreadsAtOnceFreesOnce)
    {
        GfxDeviceNull device;
        for (int round = 0; round < 50; ++round)
        {
            const Kavex::atomic_word before = DestroyedCount();
            ReleasingThreads releasing;
            releasing.device = &device;
            releasing.data = KAVEX_NEW(CountedMeshData, kMemGfxDevice)();
            releasing.data->AddRef();
            for (Thread& thread : releasing.threads)
                CHECK(thread.Run(ReleasingThreads::Entry, &releasing));
            releasing.start.Signal();
            releasing.start.Signal();
            CHECK(releasing.done.WaitForSignal(kLifecycleTimeoutMs));
            CHECK(releasing.done.WaitForSignal(kLifecycleTimeoutMs));
            for (Thread& thread : releasing.threads)
                thread.WaitForExit(false);
            CHECK_EQUAL(before + 1, DestroyedCount());
        }
    }

    TEST(GetDynamicVBO_AskedByTwoThreadsAtOnceIsMadeOnce)
    {
        SlowDynamicVBODevice device;
        DynamicVBOAsker first, second;
        first.device = second.device = &device;
        CHECK(first.thread.Run(DynamicVBOAsker::Entry, &first));
        // The first creation is under way before the second thread asks.
        CHECK(device.creating.WaitForSignal(kLifecycleTimeoutMs));
        CHECK(second.thread.Run(DynamicVBOAsker::Entry, &second));
        CHECK(second.asking.WaitForSignal(kLifecycleTimeoutMs));
        device.finishCreation.Signal();
        first.thread.WaitForExit(false);
        second.thread.WaitForExit(false);

        CHECK(first.result != nullptr);
        CHECK(first.result == second.result);
        CHECK(device.GetDynamicVBO() == first.result);
        CHECK_EQUAL(1, Kavex::atomic_load_explicit(&device.creations, Kavex::memory_order_seq_cst));
        // Deleted, it is made anew on the next use.
        device.DeleteDynamicVBO();
        CHECK(device.GetDynamicVBO() != nullptr);
        CHECK_EQUAL(2, Kavex::atomic_load_explicit(&device.creations, Kavex::memory_order_seq_cst));
    }

    TEST(GetDynamicVBO_IsNullOnADeviceThatHasNone)
    {
        GfxDevice device(kGfxRendererNull);
        CHECK(device.GetDynamicVBO() == nullptr);
        device.DeleteDynamicVBO();
    }

    TEST(CopyContextDataFrom_TakesTheTransformsAndRenderStateOnly)
    {
        GfxDeviceNull source;
        Matrix4x4f world, view, projection;
        world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        view.SetTranslate(Vector3f(-4.0f, 0.0f, 5.0f));
        projection.SetOrtho(-1.0f, 1.0f, -2.0f, 2.0f, 0.1f, 10.0f);
        source.SetViewMatrix(view);
        source.SetWorldMatrix(world);
        source.SetProjectionMatrix(projection);
        source.UpdateViewProjectionMatrix();
        source.SetGlobalDepthBias(1.5f, 2.5f);
        source.SetUserBackfaceMode(true);
        source.GetBuiltinParamValues().GetWritableVectorParam(kShaderVecTime) = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);
        source.SetMaxBufferedFrames(5);
        source.BeginFrame();

        GfxDeviceNull target;
        target.CopyContextDataFrom(&source);
        CHECK_ARRAY_EQUAL(source.GetWorldViewMatrix().GetPtr(), target.GetWorldViewMatrix().GetPtr(), 16);
        CHECK_ARRAY_EQUAL(projection.GetPtr(), target.GetProjectionMatrix().GetPtr(), 16);
        CHECK_ARRAY_EQUAL(source.GetViewProjectionMatrix().GetPtr(), target.GetViewProjectionMatrix().GetPtr(), 16);
        CHECK_EQUAL(1.5f, target.GetGlobalDepthBias());
        CHECK_EQUAL(2.5f, target.GetGlobalSlopeDepthBias());
        CHECK(target.GetUserBackfaceMode());
        CHECK(target.IsInsideFrame());
        CHECK(target.GetBuiltinParamValues().GetVectorParam(kShaderVecTime) == Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
        // Outside the block: the frame queue stays the target's own.
        CHECK_EQUAL(2, target.GetMaxBufferedFrames());
    }

    TEST_FIXTURE(ReloadHooksFixture, CommonReloadResources_HandlesTexturesThenShadersThenRenderTextures)
    {
        const struct
        {
            uint32_t flags;
            bool shaderError;
            std::vector<std::string> events;
        } cases[] = {
            {0, false, {}},
            {GfxDevice::kReleaseRenderTextures, false, {"render textures"}},
            {GfxDevice::kReloadShaders, true, {}},
            {GfxDevice::kReloadTextures | GfxDevice::kReleaseRenderTextures, false, {"textures", "render textures"}},
            {7, true, {"textures", "render textures"}},
        };
        GfxDeviceNull device;
        for (const auto& c : cases)
        {
            g_ReloadEvents.clear();
            if (c.shaderError)
                ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Cannot reload shaders on this platform");
            device.CommonReloadResources(c.flags);
            CHECK(c.events == g_ReloadEvents);
        }
    }
}
