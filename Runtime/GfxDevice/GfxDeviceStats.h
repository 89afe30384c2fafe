#pragma once

#include <cstdint>
#include <set>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// GfxPrimitiveType: how a draw's indices or vertices make primitives.
enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5
};
// Primitives made of that many indices (or vertices); 0 for another type.
// Quads count as two triangles each.
int GetPrimitiveCount(int count, int primitiveType);

// What a device did during a frame: draws, primitives, batches, uploads,
// render-target changes, textures used and the time taken. Counting (all
// but AddSetPassStat) happens only while enabled, between BeginFrameStats
// and the end of the frame. A record belongs to one device and is touched
// on that device's thread only.
class GfxDeviceStats
{
public:
    struct StateStats
    {
        uint32_t vertexUploadBytes = 0, indexUploadBytes = 0;
        uint32_t vertexUploads = 0, indexUploads = 0;
        uint32_t renderTargetChanges = 0;
        void Reset() { *this = StateStats(); }
    };
    // Batches, batched objects, primitives and vertices of one kind.
    struct BatchStats
    {
        uint32_t batches = 0, objects = 0, primitives = 0, vertices = 0;
    };
    struct DrawStats
    {
        uint32_t calls = 0;
        // Added by each drawn range.
        uint32_t batches = 0, primitives = 0, drawnPrimitives = 0, vertices = 0;
        BatchStats dynamicBatches, staticBatches, instancedBatches;
        uint32_t setPassCalls = 0;
        uint32_t spare[2] = {};
        uint64_t dynamicBatchingTime = 0; // ticks of the platform's counter
        uint32_t usedTextureCount = 0;
        uint32_t usedTextureBytes = 0;
        // Referenced since the last AccumulateUsedTextureUsage.
        std::set<TextureID> usedTextures;
        void Reset() { *this = DrawStats(); }
    };
    struct ClientStats
    {
        uint32_t shadowCasters = 0;
        uint32_t spare[2] = {};
        uint64_t clearTime = 0; // ticks of the platform's counter
        void Reset() { *this = ClientStats(); }
    };
    enum
    {
        kExtraCounterCount = 16
    };

    // Nothing counted, disabled, a 64 x 64 screen of 4 + 4 + 4 bytes a pixel.
    GfxDeviceStats();
    virtual ~GfxDeviceStats() = default;

    // The screen's size and the bytes per pixel of its colour, depth and a
    // third buffer; a negative count keeps the one recorded before.
    virtual void SetScreenParams(int width, int height, int colorBytes, int depthBytes, int extraBytes);
    int GetScreenWidth() const { return m_ScreenWidth; }
    int GetScreenHeight() const { return m_ScreenHeight; }
    // width * height * (the sum of the three counts).
    int64_t GetScreenBytes() const { return m_ScreenBytes; }

    // Zeroes the frame's counters and both frame times; the screen, the
    // render-texture memory, the start time and the enabled flag stay.
    void ResetFrame();
    void ResetClientStats();
    // Enables counting from now; the ends disable it and add the time since.
    void BeginFrameStats();
    void EndClientFrameStats();
    void EndRenderFrameStats();
    // Takes time the client spent blocked (on a full command ring, say) out
    // of its frame time, never below zero.
    void SubtractClientFrameTime(float seconds);
    bool IsEnabled() const { return m_Enabled; }

    void AddDrawCall();
    // One drawn range of count indices (or vertices) and vertexCount
    // vertices, instanceCount times.
    void AddDrawRange(int primitiveType, int count, int vertexCount, int instanceCount);
    void AddBatch(BatchStats DrawStats::*kind, int objects, int primitives, int vertices);
    // Counted whether or not the record is enabled.
    void AddSetPassStat() { ++m_Draw.setPassCalls; }
    void AddUploadVB(uint32_t bytes);
    void AddUploadIB(uint32_t bytes);
    void AddRenderTargetChange();
    void AddRenderTextureBytes(int64_t bytes) { m_RenderTextureBytes += bytes; }
    // Once per texture until the next accumulation.
    void AddUsedTexture(TextureID texture);
    // Adds the used textures to the count and their memory to the bytes,
    // then forgets them.
    virtual void AccumulateUsedTextureUsage();

    // The draw side (state, draw counters with a copy of the used textures,
    // the extra counters, the render frame time) and the client side (its
    // counters and frame time) of another record.
    void CopyAllDrawStats(const GfxDeviceStats& other);
    void CopyClientStats(const GfxDeviceStats& other);

    const StateStats& GetStateStats() const { return m_State; }
    const DrawStats& GetDrawStats() const { return m_Draw; }
    ClientStats& GetClientStats() { return m_Client; }
    const ClientStats& GetClientStats() const { return m_Client; }
    uint32_t* GetExtraCounters() { return m_Extra; }
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    float GetClientFrameTime() const { return m_ClientFrameTime; }
    float GetRenderFrameTime() const { return m_RenderFrameTime; }

private:
    StateStats m_State;
    DrawStats m_Draw;
    ClientStats m_Client;
    int m_ScreenWidth = 0;
    int m_ScreenHeight = 0;
    int m_BytesPerPixel[3] = {0, 0, 0};
    int64_t m_ScreenBytes = 0;
    int64_t m_RenderTextureBytes = 0;
    uint32_t m_Extra[kExtraCounterCount] = {};
    double m_FrameStartTime = 0.0; // seconds of the start-up clock
    float m_ClientFrameTime = 0.0f;
    float m_RenderFrameTime = 0.0f;
    bool m_Enabled = false;
};
