// The threaded client device in front of the null device, against the floor
// of what it does: the same bytes written through a ring and copied out by a
// reader thread (goal at most 1.3x). Each of the 10,000 draws sets the
// per-draw state a renderer sets (the world matrix and a blend state) and
// draws one indexed range of one vertex stream, which publishes; one fence
// at the end waits until the render thread ran all of them, and the anchor's
// reader acknowledges its last item the same way.
#include <cstdint>
#include <cstring>

#include <benchmark/benchmark.h>

#include "BenchmarkRatios.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kDrawCount = 10000;
const size_t kRingSize = GfxDeviceClient::kDefaultQueueSize;

Matrix4x4f DrawMatrix(int draw)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.GetPtr()[12] = static_cast<float>(draw);
    return matrix;
}

DrawBuffersRange DrawRange()
{
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = 36;
    range.vertexCount = 24;
    return range;
}

void BM_Draws_ThreadedClient(benchmark::State& state)
{
    GfxDevice* savedReal = GetUncheckedRealGfxDevice();
    SetRealGfxDeviceNoAssert(nullptr);
    GfxDeviceClient* client =
        KAVEX_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, kGfxCreateDeviceThreaded, kRingSize);
    GfxThreadableDevice* device = KAVEX_NEW(GfxDeviceNull, kMemGfxDevice)();
    client->GetGfxDeviceWorker()->StartupTests(device, true, false);
    client->SetRealGfxDevice(device);
    const DeviceBlendState* blend = client->CreateBlendState(GfxBlendState());
    GfxBufferDesc vertexDesc;
    vertexDesc.size = 24 * 32;
    vertexDesc.target = kGfxBufferTargetVertex;
    GfxBufferDesc indexDesc;
    indexDesc.size = 36 * 2;
    indexDesc.target = kGfxBufferTargetIndex;
    GfxBuffer* vertices = client->CreateBuffer(vertexDesc, nullptr);
    GfxBuffer* indices = client->CreateBuffer(indexDesc, nullptr);
    VertexDeclaration* declaration = client->GetVertexDeclaration(VertexChannelsInfo());
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 32;
    const DrawBuffersRange range = DrawRange();
    for (auto _ : state)
    {
        for (int draw = 0; draw < kDrawCount; ++draw)
        {
            client->SetWorldMatrix(DrawMatrix(draw));
            client->SetBlendState(blend);
            client->DrawBuffers(indices, &stream, 1, &range, 1, declaration, 1);
        }
        client->WaitOnCPUFence(client->InsertCPUFence());
    }
    state.SetItemsProcessed(state.iterations() * kDrawCount);
    client->DeleteBuffer(vertices);
    client->DeleteBuffer(indices);
    KAVEX_DELETE(client, kMemGfxDevice);
    SetRealGfxDeviceNoAssert(savedReal);
}

// The floor: a reader thread that takes the same items out of a ring of the
// same size, copies each out, hands room back every 128 draws as the worker
// does, and signals when it meets the end marker.
struct RingCopy
{
    ThreadedStreamBuffer ring{ThreadedStreamBuffer::kModeThreaded, static_cast<unsigned>(kRingSize), kMemDefault};
    Semaphore done;
    volatile Kavex::atomic_word quit = 0;
    Matrix4x4f sink;
    const void* sinkPointer = nullptr;
    VertexStreamSource sinkStream;
    DrawBuffersRange sinkRange;
    uint32_t sinkWord = 0;

    enum : int32_t
    {
        kDraw = 1,
        kFence = 2,
        kQuit = 3
    };

    static void* Reader(void* self)
    {
        RingCopy& copy = *static_cast<RingCopy*>(self);
        uint32_t draws = 0;
        for (;;)
        {
            const int32_t id = ReadGfxItem<int32_t>(copy.ring);
            if (id == kDraw)
            {
                copy.sink = ReadGfxItem<Matrix4x4f>(copy.ring);
                (void)ReadGfxItem<int32_t>(copy.ring);
                copy.sinkPointer = ReadGfxPointer<const void*>(copy.ring);
                (void)ReadGfxItem<int32_t>(copy.ring);
                copy.sinkPointer = ReadGfxPointer<const void*>(copy.ring);
                const int32_t streams = ReadGfxItem<int32_t>(copy.ring);
                const int32_t ranges = ReadGfxItem<int32_t>(copy.ring);
                copy.sinkPointer = ReadGfxPointer<const void*>(copy.ring);
                copy.sinkWord = ReadGfxItem<uint32_t>(copy.ring);
                ReadGfxInlineArrayCopy(copy.ring, &copy.sinkStream, static_cast<uint32_t>(streams));
                ReadGfxInlineArrayCopy(copy.ring, &copy.sinkRange, static_cast<uint32_t>(ranges));
                // Three commands a draw: the worker hands room back every
                // 128 of them, about every 43 draws.
                if (++draws % 43 == 0)
                    copy.ring.ReadReleaseData();
            }
            else
            {
                copy.ring.ReadReleaseData();
                copy.done.Signal();
                if (id == kQuit)
                    return nullptr;
            }
        }
    }
};

void BM_Draws_RingCopy(benchmark::State& state)
{
    RingCopy copy;
    Thread reader;
    reader.Run(RingCopy::Reader, &copy);
    const GfxBlendState blendState;
    const GfxBufferDesc desc;
    GfxBuffer vertices(desc);
    GfxBuffer indices(desc);
    VertexStreamSource stream;
    stream.buffer = &vertices;
    stream.stride = 32;
    const DrawBuffersRange range = DrawRange();
    for (auto _ : state)
    {
        for (int draw = 0; draw < kDrawCount; ++draw)
        {
            WriteGfxItem<int32_t>(copy.ring, RingCopy::kDraw);
            WriteGfxItem(copy.ring, DrawMatrix(draw));
            WriteGfxItem<int32_t>(copy.ring, RingCopy::kDraw);
            WriteGfxPointer(copy.ring, &blendState);
            WriteGfxItem<int32_t>(copy.ring, RingCopy::kDraw);
            WriteGfxPointer(copy.ring, &indices);
            WriteGfxItem<int32_t>(copy.ring, 1);
            WriteGfxItem<int32_t>(copy.ring, 1);
            WriteGfxPointer(copy.ring, &blendState);
            WriteGfxItem<uint32_t>(copy.ring, 1);
            WriteGfxInlineArray(copy.ring, &stream, 1);
            WriteGfxInlineArray(copy.ring, &range, 1);
            copy.ring.WriteSubmitData();
        }
        WriteGfxItem<int32_t>(copy.ring, RingCopy::kFence);
        copy.ring.WriteSubmitData();
        copy.done.WaitForSignal();
    }
    state.SetItemsProcessed(state.iterations() * kDrawCount);
    WriteGfxItem<int32_t>(copy.ring, RingCopy::kQuit);
    copy.ring.WriteSubmitData();
    copy.done.WaitForSignal();
    reader.WaitForExit(false);
}
} // namespace

BENCHMARK(BM_Draws_ThreadedClient)->Name("Draws/ThreadedClient")->UseRealTime();
BENCHMARK(BM_Draws_RingCopy)->Name("Draws/RingCopy")->UseRealTime();

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return bench::RunAndPrintRatios(argc, argv, {{"Draws/ThreadedClient/real_time", "Draws/RingCopy/real_time", 1.3}});
}
