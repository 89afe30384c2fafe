#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/threaded/ThreadedClientTestFixture.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Makes real buffers and answers, for a buffer, its own address (vertex)
// or one byte past it (index), so a test sees which buffer was asked;
// counts the hand-overs of the device.
class NativeAnswerDevice : public ThreadedClientTestDevice
{
public:
    int ownershipChanges = 0;

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* /*initialData*/) override
    {
        GfxBuffer* buffer = KAVEX_NEW(GfxBuffer, kMemGfxDevice)(desc);
        OnCreateBuffer(buffer);
        lastCreated = buffer;
        return buffer;
    }
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) override { return buffer; }
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) override { return reinterpret_cast<char*>(buffer) + 1; }
    void AcquireThreadOwnership() override { ++ownershipChanges; }
    void ReleaseThreadOwnership() override { ++ownershipChanges; }

    GfxBuffer* lastCreated = nullptr;
};

typedef ThreadedClientTestFixture<NativeAnswerDevice> NativeClientFixture;
} // namespace

UNIT_TEST_SUITE(GfxDeviceClientNative)
{
    PARAMETRIC_TEST_SOURCE(NativeBufferPointers_AreTheRealBuffersAnswers, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(NativeClientFixture, NativeBufferPointers_AreTheRealBuffersAnswers, (bool threaded))
    {
        Start(threaded);
        GfxBufferDesc desc;
        desc.size = 64;
        desc.target = kGfxBufferTargetVertex;
        GfxBuffer* buffer = client->CreateBuffer(desc, nullptr);
        Finish();
        GfxBuffer* real = device->lastCreated;
        CHECK(real != nullptr);
        CHECK(real != buffer || !threaded);

        CHECK_EQUAL(static_cast<void*>(real), client->GetNativeVertexBufferPointer(buffer));
        CHECK_EQUAL(static_cast<void*>(reinterpret_cast<char*>(real) + 1), client->GetNativeIndexBufferPointer(buffer));
        client->DeleteBuffer(buffer);
        Finish();
    }

    PARAMETRIC_TEST_SOURCE(NullBuffer_AnswersNullWithoutTakingTheDevice, (bool))
    {
        EmitThreadedClientModes(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(NativeClientFixture, NullBuffer_AnswersNullWithoutTakingTheDevice, (bool threaded))
    {
        Start(threaded);
        Finish();
        const int before = device->ownershipChanges;
        CHECK(client->GetNativeVertexBufferPointer(nullptr) == nullptr);
        CHECK(client->GetNativeIndexBufferPointer(nullptr) == nullptr);
        Finish();
        CHECK_EQUAL(before, device->ownershipChanges);
    }
}
