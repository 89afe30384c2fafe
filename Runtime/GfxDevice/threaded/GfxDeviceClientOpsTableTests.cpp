#include "Runtime/GfxDevice/threaded/GfxDeviceRecorderTestFixture.h"

#include <initializer_list>
#include <set>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Testing/Testing.h"

// The one table of device calls: each entry's calls and the lines the real
// device must receive, alike when it is called directly, through a threaded
// client and through a single-threaded one; and the check that the table
// makes the render thread run every command id but a listed few.

namespace GfxClientOpsTest
{
Matrix4x4f OpsMatrix(int seed)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = static_cast<float>(seed * 16 + i) + 0.25f;
    return m;
}
core::string MatrixText(const Matrix4x4f& m)
{
    return DataText(&m, sizeof(m));
}

// One description of each state kind, none of them the defaults.
struct OpsStates
{
    GfxBlendState blend;
    GfxDepthState depth;
    GfxStencilState stencil;
    GfxRasterState raster;
    OpsStates()
    {
        blend.renderTargets[0].writeMask = 3;
        blend.alphaToMask = true;
        depth.depthWrite = false;
        stencil.stencilEnable = true;
        stencil.readMask = 0x0F;
        raster.cullMode = 1;
        raster.depthBias = 4;
    }
    core::string Text(int kind) const
    {
        switch (kind)
        {
            case 0: return DataText(&blend, sizeof(blend));
            case 1: return DataText(&depth, sizeof(depth));
            case 2: return DataText(&stencil, sizeof(stencil));
            default: return DataText(&raster, sizeof(raster));
        }
    }
};

// A pass of a vertex and a fragment stage (slots 0 and 1) whose values come
// from the two sheets only.
struct OpsPass
{
    GpuProgram vertexProgram, fragmentProgram;
    Trexel::SubProgram vertex, fragment;
    Trexel::SubPrograms programs;

    static Trexel::FastPropertyName Name(const char* text)
    {
        Trexel::FastPropertyName name;
        name.Init(text);
        return name;
    }
    OpsPass()
    {
        InitializeBuiltinShaderParamNames();
        GpuProgramParameters& v = vertex.GetParameters();
        v.AddVectorParam("_OpsTint", 0, 0, kShaderParamFloat, 4, -1, nullptr);
        v.AddMatrixParam("_OpsMatrix", 1, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        v.UpdatePrepareValuesMaximumBufferSize();
        GpuProgramParameters& f = fragment.GetParameters();
        f.AddVectorParam("_OpsScale", 0, 0, kShaderParamFloat, 1, -1, nullptr);
        f.UpdatePrepareValuesMaximumBufferSize();
        vertex.SetGpuProgram(&vertexProgram, 0);
        fragment.SetGpuProgram(&fragmentProgram, 1);
        programs.programs[0] = &vertex;
        programs.programs[1] = &fragment;
    }
    void Fill(ShaderPropertySheet& local, ShaderPropertySheet& global) const
    {
        local.SetVector(Name("_OpsTint"), Vector4f(1, 2, 3, 4));
        local.SetFloat(Name("_OpsScale"), 0.5f);
        global.SetMatrix(Name("_OpsMatrix"), OpsMatrix(4));
    }
    // The line of a device that prepares the values itself.
    static core::string Expected()
    {
        OpsPass pass;
        ShaderPropertySheet local, global;
        pass.Fill(local, global);
        BuiltinShaderParamValues builtins;
        core::string text = "SetShadersThreadable";
        const Trexel::SubProgram* stages[2] = {&pass.vertex, &pass.fragment};
        for (int stage = 0; stage < 2; ++stage)
        {
            dynamic_array<uint8_t> buffer;
            const GpuProgramParameters& parameters = stages[stage]->GetParameters();
            parameters.PrepareValues(local, global, builtins, buffer, 0, nullptr, nullptr);
            buffer.resize_initialized(parameters.GetPrepareValuesMaximumBufferSize(), 0);
            text += Format(" %d:", stage) + DataText(buffer.data(), buffer.size());
        }
        return text;
    }
};

// A sheet of two values, held by one reference of its caller.
ShaderPropertySheet* MakeOpsSheet()
{
    ShaderPropertySheet* sheet = KAVEX_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    Trexel::FastPropertyName scale, tint;
    scale.Init("_OpsScale");
    tint.Init("_OpsTint");
    sheet->SetFloat(scale, 2.5f);
    sheet->SetVector(tint, Vector4f(1, 2, 3, 4));
    return sheet;
}
core::string OpsSheetText()
{
    ShaderPropertySheet* sheet = MakeOpsSheet();
    const core::string text = GfxDeviceRecorder::SheetText(*sheet);
    sheet->Release();
    return text;
}

core::string OpsFilledText(size_t size, uint8_t value)
{
    std::vector<uint8_t> bytes(size, value);
    return DataText(bytes.data(), size);
}
core::string OpsBytesText(std::initializer_list<uint8_t> bytes)
{
    const std::vector<uint8_t> copy(bytes);
    return DataText(copy.data(), copy.size());
}
void OpsDataCallback(int eventId, void* data)
{
    (void)eventId;
    (void)data;
}
core::string OpsElapsedText()
{
    const uint64_t elapsed = GfxDeviceRecorder::kQueryElapsed;
    return DataText(&elapsed, sizeof(elapsed));
}
core::string OpsFenceText()
{
    const uint32_t words[2] = {7, 8};
    return DataText(words, sizeof(words));
}

void OpsMarkerCallback(int eventId)
{
    (void)eventId;
}
ProfilerInformation gOpsMarker("GfxOps.Marker", kProfilerRender);

// Fills what its job was given with 1, 2, 3, ...
void OpsGeometryJob(GeometryJobData* data)
{
    uint8_t* bytes = static_cast<uint8_t*>(data->vertexData);
    for (uint32_t i = 0; bytes != nullptr && i < data->vertexBytes; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
}
// Job i writes its vertices as the bytes 16 * i + 1, 16 * i + 2, ... and
// its three indices as 0, 1, 0 (the first job) or 2, 2, 2 (the second).
void OpsDynamicJob(DynamicVBOGeometryJobData* data, unsigned index)
{
    DynamicVBOGeometryJobRange& range = data->ranges[index];
    uint8_t* vertices = static_cast<uint8_t*>(range.vertexData);
    for (uint32_t i = 0; vertices != nullptr && i < range.vertexCount * range.stride; ++i)
        vertices[i] = static_cast<uint8_t>(16 * index + i + 1);
    uint16_t* indices = static_cast<uint16_t*>(range.indexData);
    const uint16_t own[2][3] = {{0, 1, 0}, {2, 2, 2}};
    for (uint32_t i = 0; indices != nullptr && i < range.indexCount && index < 2; ++i)
        indices[i] = own[index][i];
}
core::string OpsDynamicJobVertices()
{
    std::vector<uint8_t> bytes;
    for (unsigned job = 0; job < 2; ++job)
        for (uint32_t i = 0; i < (job == 0 ? 16u : 8u); ++i)
            bytes.push_back(static_cast<uint8_t>(16 * job + i + 1));
    return DataText(bytes.data(), bytes.size());
}
core::string OpsJobText(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    return DataText(bytes.data(), size);
}

// What a device receives when a surface it made is destroyed: the frame's
// asynchronous jobs are waited for first.
std::vector<core::string> SurfaceDestroyed(const char* name)
{
    return {"BeginProfileEvent WaitForRenderJobs", "EndProfileEvent WaitForRenderJobs",
            core::string("DestroyRenderSurfacePlatform ") + name, core::string("DeallocRenderSurface ") + name};
}
std::vector<core::string> Lines(std::initializer_list<std::vector<core::string>> parts)
{
    std::vector<core::string> lines;
    for (const std::vector<core::string>& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// One device call of the table and what the real device must receive.
struct OpsCall
{
    const char* what;
    std::function<void(GfxDevice&)> call;
    std::vector<core::string> received;
};

std::vector<OpsCall> MakeOpsCallTable()
{
    // Larger than the 32 KiB ring of the fixture: streamed in chunks.
    static const std::vector<uint8_t> big = Pattern(100000, 3);
    static const std::vector<uint8_t> small = Pattern(96, 11);
    const core::string bigText = DataText(big.data(), big.size());
    const core::string smallText = DataText(small.data(), small.size());
    const core::string small48 = DataText(small.data(), 48);
    const core::string small8 = DataText(small.data(), 8);
    const core::string small12 = DataText(small.data(), 12);
    return {
        {"SetTextures",
         [](GfxDevice& d)
         {
             const GfxTextureParam textures[2] = {{TextureID(11), 0, -1}, {TextureID(12), 3, 1}};
             d.SetTextures(kShaderFragment, 2, textures);
         },
         {"SetTextures 2 2 11/0/-1 12/3/1"}},
        {"SetSamplers",
         [](GfxDevice& d)
         {
             const GfxSamplerParam samplers[3] = {{7, 0}, {8, 1}, {9, 5}};
             d.SetSamplers(kShaderVertex, 3, samplers);
         },
         {"SetSamplers 1 3 7/0 8/1 9/5"}},
        {"SetTextureSamplingParams",
         [](GfxDevice& d)
         {
             GfxTextureSamplingParams params;
             params.filterMode = 2;
             params.wrapU = 1;
             params.anisoLevel = 8;
             params.mipBias = -0.5f;
             params.hasMips = true;
             d.SetTextureSamplingParams(TextureID(40), params);
         },
         {"SetTextureSamplingParams 40 2 1 0 0 8 -0.5 1 0"}},
        {"UpdateConstantBuffer with and without data",
         [](GfxDevice& d)
         {
             d.UpdateConstantBuffer(5, 12, small.data());
             d.UpdateConstantBuffer(6, 64, nullptr);
         },
         {"UpdateConstantBuffer 5 12 " + small12, "UpdateConstantBuffer 6 64 null"}},
        {"UploadTexture2D larger than the ring",
         [](GfxDevice& d)
         {
             d.UploadTexture2D(TextureID(21), kTexDim2D, big.data(), static_cast<int>(big.size()), 100, 250, 4, 1, 0,
                               kTexUsageNormalmapPlain);
         },
         {"UploadTexture2D 21 2 100x250 4 1 0 4 " + bigText}},
        {"UploadTextureSubData2D",
         [](GfxDevice& d)
         { d.UploadTextureSubData2D(TextureID(22), small.data(), 96, 1, 4, 8, 4, 6, 4); },
         {"UploadTextureSubData2D 22 1 4,8 4x6 4 " + smallText}},
        {"UploadTextureCube",
         [](GfxDevice& d) { d.UploadTextureCube(TextureID(23), small.data(), 96, 16, 2, 4, 1, 0); },
         {"UploadTextureCube 23 16 2 4 1 0 " + smallText}},
        {"UploadTexture3D",
         [](GfxDevice& d) { d.UploadTexture3D(TextureID(24), small.data(), 96, 2, 3, 4, 4, 1, 0); },
         {"UploadTexture3D 24 2x3x4 4 1 0 " + smallText}},
        {"UploadTexture2DArray sends element size times slices",
         [](GfxDevice& d) { d.UploadTexture2DArray(TextureID(25), small.data(), 16, 2, 2, 3, 4, 1, 0); },
         {"UploadTexture2DArray 25 16 2x2 3 4 1 0 " + small48}},
        {"UploadTextureCubeArray sends face size times cubes times 6",
         [](GfxDevice& d) { d.UploadTextureCubeArray(TextureID(26), small.data(), 8, 1, 2, 4, 1, 0); },
         {"UploadTextureCubeArray 26 8 1 2 4 1 0 " + smallText}},
        {"Sparse textures: created, a tile uploaded without and with data",
         [](GfxDevice& d)
         {
             d.CreateSparseTexture(TextureID(27), 256, 128, 4, 2);
             d.UploadSparseTextureTile(TextureID(27), 1, 2, 0, nullptr, 64, 16);
             d.UploadSparseTextureTile(TextureID(27), 3, 4, 1, small.data(), 8, 16);
         },
         {"CreateSparseTexture 27 256x128 4 2", "UploadSparseTextureTile 27 1,2 0 16 null", "UploadSparseTextureTile 27 3,4 1 16 " + small8}},
        {"CopyTexture in its three forms, DeleteTexture",
         [](GfxDevice& d)
         {
             d.CopyTexture(TextureID(30), TextureID(31));
             d.CopyTexture(TextureID(30), 1, 2, 3, TextureID(31), 4, 5, 6);
             d.CopyTexture(TextureID(30), 1, 2, 3, 4, 5, 6, 7, TextureID(31), 8, 9, 10, 11, 12);
             d.DeleteTexture(TextureID(30));
         },
         {"CopyTexture 30 31", "CopyTexture 30 1 2 3 31 4 5 6", "CopyTexture 30 1 2 3 4 5 6 7 31 8 9 10 11 12",
          "DeleteTexture 30"}},
        {"Buffers: create with data, update, write a range, delete",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 96;
             desc.target = kGfxBufferTargetVertex;
             GfxBuffer* buffer = d.CreateBuffer(desc, small.data());
             d.UpdateBuffer(buffer, small.data(), 48);
             void* range = d.BeginBufferWrite(buffer, 16, 12);
             if (range != nullptr)
                 memcpy(range, small.data(), 12);
             d.EndBufferWrite(buffer, 12);
             d.DeleteBuffer(buffer);
         },
         {"CreateBuffer b1 96 " + smallText, "UpdateBuffer b1 " + small48, "BeginBufferWrite b1 16 12",
          "EndBufferWrite b1 12 " + small12, "DeleteBuffer b1"}},
        {"DrawBuffers and DrawBuffersIndirect see real buffers and declarations",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 64;
             GfxBuffer* index = d.CreateBuffer(desc, nullptr);
             GfxBuffer* positions = d.CreateBuffer(desc, nullptr);
             GfxBuffer* colors = d.CreateBuffer(desc, nullptr);
             VertexChannelsInfo layout;
             VertexDeclaration* declaration = d.GetVertexDeclaration(layout);
             const VertexStreamSource streams[2] = {{positions, 12}, {colors, 4}};
             DrawBuffersRange ranges[2];
             ranges[0].indexCount = 6;
             ranges[0].vertexCount = 4;
             ranges[1].topology = 1;
             ranges[1].firstIndexByte = 12;
             ranges[1].indexCount = 3;
             ranges[1].instanceCount = 2;
             d.DrawBuffers(index, streams, 2, ranges, 2, declaration, 0x5);
             d.DrawBuffersIndirect(nullptr, streams, 1, declaration, 0x1, kPrimitiveLines, ComputeBufferID(9), 16);
             d.DeleteBuffer(index);
             d.DeleteBuffer(positions);
             d.DeleteBuffer(colors);
         },
         {"CreateBuffer b1 64 null", "CreateBuffer b2 64 null", "CreateBuffer b3 64 null",
          "DrawBuffers b1 b2/12 b3/4 [0 0 6 0 0 4 0] [1 12 3 0 0 0 2] decl 5",
          "DrawBuffersIndirect - b2/12 decl 1 3 9 16", "DeleteBuffer b1", "DeleteBuffer b2", "DeleteBuffer b3"}},
        {"Batch statistics and set-pass counts",
         [](GfxDevice& d)
         {
             d.AddBatchStats(kGfxBatchStatsStatic, 10, 20, 3, 12345678901ull);
             d.AddSetPassStat();
         },
         {"AddBatchStats 1 10 20 3 12345678901", "AddSetPassStat"}},
        {"Shared data is released on the device, the last reference freeing it",
         [](GfxDevice& d)
         {
             d.ReleaseSharedMeshData(KAVEX_NEW(SharedMeshData, kMemDefault)(kMemDefault));
             SharedTextureData* texture = KAVEX_NEW(SharedTextureData, kMemDefault)(kMemDefault);
             texture->SetData(static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(kMemDefault, 24, 16)), 24, kMemDefault);
             d.ReleaseSharedTextureData(texture);
         },
         {"ReleaseSharedMeshData 1", "ReleaseSharedTextureData 1 24"}},
        {"An async command's argument is released on the device, the last reference freeing it",
         [](GfxDevice& d)
         {
             GfxDeviceAsyncCommand::Arg* arg =
                 KAVEX_NEW(GfxDeviceAsyncCommand::Arg, kMemDefault)(kMemDefault);
             arg->AddRef();
             d.ReleaseAsyncCommandHeader(arg);
             d.ReleaseAsyncCommandHeader(arg);
         },
         {"ReleaseAsyncCommandHeader 2", "ReleaseAsyncCommandHeader 1"}},
        {"Geometry jobs write into the real buffers, mapped and ended by the real device",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 64;
             GfxBuffer* vertices = d.CreateBuffer(desc, nullptr);
             GeometryJobData first, second;
             GeometryJobInstruction instructions[2];
             instructions[0].fence = d.CreateGeometryJobFence();
             instructions[0].data = &first;
             instructions[0].vertexBuffer = vertices;
             instructions[0].vertexOffset = 8;
             instructions[0].vertexSize = 16;
             instructions[1].fence = d.CreateGeometryJobFence();
             instructions[1].data = &second;
             instructions[1].vertexBuffer = vertices;
             instructions[1].vertexSize = 12;
             d.ScheduleGeometryJobsInternal(&OpsGeometryJob, instructions, 1);
             d.PutGeometryJobFence(instructions[0].fence);
             // Put once: a second put of the identifier does nothing.
             d.PutGeometryJobFence(instructions[0].fence);
             d.ScheduleGeometryJobsInternal(&OpsGeometryJob, instructions + 1, 1);
             // The second job's slot is put with the frame.
             d.EndGeometryJobFrame();
             // The jobs' records are read by the render thread until here.
             d.FinishRendering();
             d.DeleteBuffer(vertices);
         },
         {"CreateBuffer b1 64 null", "BeginBufferWrite b1 8 16", "EndBufferWrite b1 16 " + OpsJobText(16),
          "BeginBufferWrite b1 0 12", "EndBufferWrite b1 12 " + OpsJobText(12), "EndGeometryJobFrame",
          "DeleteBuffer b1"}},
        {"Dynamic-buffer geometry jobs fill one chunk, released with the frame's end and drawn",
         [](GfxDevice& d)
         {
             DynamicVBOGeometryJobRange ranges[2] = {{nullptr, nullptr, 2, 3, 8}, {nullptr, nullptr, 1, 3, 8}};
             DynamicVBOGeometryJobData data;
             data.ranges = ranges;
             DynamicVBOChunkHandle handle;
             d.ScheduleDynamicVBOGeometryJobsInternal(&OpsDynamicJob, nullptr, nullptr, &data, 2, kPrimitiveTriangles,
                                                      &handle);
             d.EndGeometryJobFrame();
             DynamicVBO* vbo = d.GetDynamicVBO();
             if (vbo != nullptr)
                 vbo->DrawChunk(handle, 0x1, 0x1, d.GetVertexDeclaration(VertexChannelsInfo()));
         },
         {"CreateBuffer b1 24 null", "BeginBufferWrite b1 0 24", "CreateBuffer b2 12 null", "BeginBufferWrite b2 0 12",
          "EndBufferWrite b1 24 " + OpsDynamicJobVertices(),
          "EndBufferWrite b2 12 " + OpsBytesText({0, 0, 1, 0, 0, 0, 2, 0, 2, 0, 2, 0}), "EndGeometryJobFrame",
          "DrawBuffers b2 b1/8 [0 0 6 0 0 3 0] decl 1"}},
        {"Immediate mode reaches the device's own drawer, attributes in order with the vertices",
         [](GfxDevice& d)
         {
             d.ImmediateBegin(kPrimitiveTriangles, 0x7F);
             d.ImmediateNormal(0, 0, 1);
             d.ImmediateColor(1, 0.5f, 0.25f, 1);
             d.ImmediateTexCoordAll(0.5f, 0.5f, 0);
             d.ImmediateTexCoord(2, 0.25f, 0.75f, 0);
             d.ImmediateVertex(1, 2, 3);
             d.ImmediateVertex(4, 5, 6);
             d.ImmediateEnd();
         },
         {Format("ImmediateBegin %d 7f", kPrimitiveTriangles), "ImmediateNormal 0 0 1", "ImmediateColor 1 0.5 0.25 1",
          "ImmediateTexCoordAll 0.5 0.5 0", "ImmediateTexCoord 2 0.25 0.75 0", "ImmediateVertex 1 2 3",
          "ImmediateVertex 4 5 6", "ImmediateEnd"}},
        {"GPU skinning sees the real pose and buffers",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 32;
             GfxBuffer* source = d.CreateBuffer(desc, nullptr);
             GfxBuffer* destination = d.CreateBuffer(desc, nullptr);
             GPUSkinPoseBuffer* pose = d.CreateGPUSkinPoseBuffer();
             d.UpdateSkinPoseBuffer(pose, nullptr);
             d.SkinOnGPU({source, 32}, nullptr, pose, destination, 7, 4, 0x3, true);
             d.DeleteGPUSkinPoseBuffer(pose);
             d.DeleteBuffer(source);
             d.DeleteBuffer(destination);
         },
         {"CreateBuffer b1 32 null", "CreateBuffer b2 32 null", "CreateGPUSkinPoseBuffer p1",
          "UpdateSkinPoseBuffer p1 (nil)", "SkinOnGPU b1/32 - p1 b2 7 4 3 1", "DeleteGPUSkinPoseBuffer p1",
          "DeleteBuffer b1", "DeleteBuffer b2"}},
        {"Render surfaces: created, aliased, targeted, cleared, resolved and destroyed",
         [](GfxDevice& d)
         {
             RenderSurfaceBase* color =
                 d.CreateRenderColorSurface(TextureID(50), 128, 64, 1, 1, kTexDim2D, 7, kSurfaceCreateFlagNone);
             RenderSurfaceBase* depth = d.CreateRenderDepthSurface(TextureID(50), 128, 64, 1, kTexDim2D,
                                                                   kDepthFormatMin24bits_Stencil, 0);
             RenderSurfaceBase* alias = d.AliasRenderSurface(TextureID(51), *color);
             GfxRenderTargetSetup setup;
             setup.color[0] = color;
             setup.color[1] = alias;
             setup.colorCount = 2;
             setup.depth = depth;
             setup.mipLevel = 1;
             d.SetRenderTargets(setup);
             d.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 3);
             d.RenderTargetBarrier();
             d.ResolveColorSurface(color, alias);
             d.ResolveDepthIntoTexture(nullptr, depth);
             d.SetSurfaceFlags(color, 0x2000);
             d.GenerateRenderSurfaceMips(color);
             RenderSurfaceBase* discarded = alias;
             d.DiscardContents(discarded);
             GfxRenderTargetSetup back;
             back.color[0] = d.GetBackBufferColorSurface();
             back.depth = d.GetBackBufferDepthSurface();
             back.colorCount = 1;
             d.SetRenderTargets(back);
             d.DestroyRenderSurface(alias);
             d.DestroyRenderSurface(depth);
             d.DestroyRenderSurface(color);
         },
         Lines({{"AllocRenderSurface s1 1", "CreateColorRenderSurfacePlatform s1 50 128x64 1 7", "AllocRenderSurface s2 0",
          "CreateDepthRenderSurfacePlatform s2 50 128x64 2", "AllocRenderSurface s3 1",
          "AliasRenderSurfacePlatform s3 51 50", "SetRenderTargets 2 s1 s3 s2 1 -1", "Clear 3 0.25 0.5 0.75 1 1 3",
          "RenderTargetBarrier", "ResolveColorSurface s1 s3", "ResolveDepthIntoTexture - s2",
          "SetSurfaceFlags s1 8192", "GenerateMips s1", "DiscardContents s3",
          "SetRenderTargets 1 backColor backDepth 0 -1"},
         SurfaceDestroyed("s3"), SurfaceDestroyed("s2"), SurfaceDestroyed("s1")})},
        {"Fast-memory switches",
         [](GfxDevice& d)
         {
             RenderSurfaceBase* color = d.CreateRenderColorSurface(TextureID(52), 8, 8, 1, 1, kTexDim2D, 7, 0);
             struct Access : GfxDevice
             {
                 static void Switch(GfxDevice& device, RenderSurfaceBase* s)
                 {
                     (device.*(&Access::SwitchColorRenderSurfaceIntoFastMemoryPlatform))(s, kSurfaceUsageRenderTarget,
                                                                                        3, true, 0.5f);
                     (device.*(&Access::SwitchDepthRenderSurfaceOutOfFastMemoryPlatform))(s, true);
                     (device.*(&Access::SwitchColorRenderSurfaceOutOfFastMemoryPlatform))(s, false);
                     (device.*(&Access::SwitchDepthRenderSurfaceIntoFastMemoryPlatform))(
                         s, true, kSurfaceUsageRenderTarget, 5, false, 0.25f);
                 }
             };
             Access::Switch(d, color);
             d.DestroyRenderSurface(color);
         },
         Lines({{"AllocRenderSurface s1 1", "CreateColorRenderSurfacePlatform s1 52 8x8 1 7",
          "SwitchColorIntoFastMemory s1 1 3 1 0.5", "SwitchDepthOutOfFastMemory s1 1",
          "SwitchColorOutOfFastMemory s1 0", "SwitchDepthIntoFastMemory s1 1 1 5 0 0.25"},
                SurfaceDestroyed("s1")})},
        {"Render state: modes, matrices, viewport, scissor, depth bias and wireframe",
         [](GfxDevice& d)
         {
             d.InvalidateState();
             d.SetMaxBufferedFrames(3);
             d.SetUserBackfaceMode(true);
             d.SetForceCullMode(2);
             d.SetInvertProjectionMatrix(true);
             d.SetSRGBWrite(true);
             d.SetWorldMatrix(OpsMatrix(1));
             d.SetViewMatrix(OpsMatrix(2));
             d.SetProjectionMatrix(OpsMatrix(3));
             d.UpdateViewProjectionMatrix();
             d.SetBackfaceMode(true);
             d.SetViewport(RectInt(1, 2, 300, 200));
             d.SetScissorRect(RectInt(4, 5, 60, 70));
             d.DisableScissor();
             d.SetGlobalDepthBias(1.5f, -2.0f);
             d.SetWireframe(true);
         },
         {"InvalidateState", "SetMaxBufferedFrames 3", "SetUserBackfaceMode 1", "SetForceCullMode 2",
          "SetInvertProjectionMatrix 1", "SetSRGBWrite 1", "SetWorldMatrix " + MatrixText(OpsMatrix(1)),
          "SetViewMatrix " + MatrixText(OpsMatrix(2)), "SetProjectionMatrix " + MatrixText(OpsMatrix(3)),
          "UpdateViewProjectionMatrix", "SetBackfaceMode 1", "SetViewport 1 2 300 200", "SetScissorRect 4 5 60 70",
          "DisableScissor", "SetGlobalDepthBias 1.5 -2", "SetWireframe 1"}},
        {"State objects: made once per description, set as the device's own",
         [](GfxDevice& d)
         {
             const OpsStates states;
             const DeviceBlendState* blend = d.CreateBlendState(states.blend);
             d.CreateBlendState(states.blend);
             const DeviceDepthState* depth = d.CreateDepthState(states.depth);
             const DeviceStencilState* stencil = d.CreateStencilState(states.stencil);
             const DeviceRasterState* raster = d.CreateRasterState(states.raster);
             d.SetBlendState(blend);
             d.SetDepthState(depth);
             d.SetStencilState(stencil, 7);
             d.SetRasterState(raster);
         },
         {"CreateBlendState B1 " + OpsStates().Text(0), "CreateDepthState D1 " + OpsStates().Text(1),
          "CreateStencilState S1 " + OpsStates().Text(2), "CreateRasterState R1 " + OpsStates().Text(3),
          "SetBlendState B1", "SetDepthState D1", "SetStencilState S1 7", "SetRasterState R1"}},
        {"Shader properties copied and shared; programs destroyed",
         [](GfxDevice& d)
         {
             ShaderPropertySheet* sheet = MakeOpsSheet();
             d.SetShaderPropertiesCopied(*sheet);
             d.SetShaderPropertiesShared(*sheet);
             sheet->Release(); // the caller's reference; the device may still hold one
             d.DestroySubProgram(reinterpret_cast<Trexel::SubProgram*>(uintptr_t(0x20)));
             d.DestroyGpuProgram(reinterpret_cast<const GpuProgram*>(uintptr_t(0x30)));
         },
         {"SetShaderPropertiesCopied " + OpsSheetText(), "SetShaderPropertiesShared " + OpsSheetText(),
          "DestroySubProgram 0x20", "DestroyGpuProgram other"}},
        {"Shader programs bound with the values prepared from the caller's sheets",
         [](GfxDevice& d)
         {
             OpsPass pass;
             ShaderPropertySheet local, global;
             pass.Fill(local, global);
             d.SetShadersMainThread(pass.programs, &local, &global);
             // The programs and parameters are read by the render thread
             // until here.
             d.FinishRendering();
         },
         {OpsPass::Expected()}},
        {"Frames: begun, ended, presented and flushed; a CPU fence passes",
         [](GfxDevice& d)
         {
             d.BeginFrame();
             d.EndFrame();
             d.PresentFrame(0);
             d.Flush();
             d.WaitOnCPUFence(d.InsertCPUFence());
             d.FinishRendering();
             // Waits for the present before it.
             d.BeginFrame();
             d.EndFrame();
         },
         {"BeginFrame", "EndFrame", "PresentFrame 0", "Flush", "BeginFrame", "EndFrame"}},
        {"Readback: the render thread's pixels and answers come back; grabs see real surfaces",
         [](GfxDevice& d)
         {
             uint8_t pixels[2 * 3 * 4] = {};
             const bool captured = d.CaptureScreenshot(1, 2, 2, 3, pixels);
             // What came back, sent on to the device to be seen.
             d.PerformTestWithData(pixels, sizeof(pixels));
             d.SetWireframe(captured);
             uint8_t imageBytes[4 * 4 * 4] = {};
             ImageReference image(4, 4, 16, kTexFormatRGBA32, imageBytes);
             d.SetWireframe(d.ReadbackImage(image, 1, 2, 3, 4, 0, 1));
             RenderSurfaceBase* color = d.CreateRenderColorSurface(TextureID(53), 8, 8, 1, 1, kTexDim2D, 7, 0);
             d.GrabIntoRenderTexture(color, nullptr, 1, 2, 3, 4);
             d.DestroyRenderSurface(color);
         },
         Lines({{"CaptureScreenshot 1 2 2x3", "PerformTestWithData " + OpsFilledText(24, 0x5A), "SetWireframe 1",
          "ReadbackImage 4x4 1 2 3x4 0 1", "SetWireframe 0", "AllocRenderSurface s1 1",
          "CreateColorRenderSurfacePlatform s1 53 8x8 1 7", "GrabIntoRenderTexture s1 - 1 2 3x4"},
                SurfaceDestroyed("s1")})},
        {"Contexts, back buffers, native textures and test data",
         [](GfxDevice& d)
         {
             d.SetActiveContext(reinterpret_cast<void*>(uintptr_t(0x40)));
             d.SetBackBufferColorDepthSurface(d.GetBackBufferColorSurface(), d.GetBackBufferDepthSurface());
             GfxRenderTargetSetup back;
             back.color[0] = d.GetBackBufferColorSurface();
             back.depth = d.GetBackBufferDepthSurface();
             back.colorCount = 1;
             d.SetRenderTargets(back);
             d.RegisterNativeTexture(TextureID(5), 0x1234, kTexDim3D);
             d.UnregisterNativeTexture(TextureID(5));
             d.PerformTestWithData(small.data(), 12);
         },
         {"SetActiveContext 0x40", "SetBackBufferColorDepthSurface backColor backDepth",
          "SetRenderTargets 1 backColor backDepth 0 -1", Format("RegisterNativeTexture 5 1234 %d", kTexDim3D),
          "UnregisterNativeTexture 5", "PerformTestWithData " + small12}},
        {"Statistics: reset, begun, ended, saved, restored and synchronized",
         [](GfxDevice& d)
         {
             d.ResetFrameStats();
             d.BeginFrameStats();
             d.EndFrameStats();
             d.SaveDrawStats();
             d.RestoreDrawStats();
             // Reads the device's figures; no call of its own reaches it.
             d.SynchronizeStats();
         },
         {"ResetFrameStats", "BeginFrameStats", "EndFrameStats", "SaveDrawStats", "RestoreDrawStats"}},
        {"Thread ownership: the owner's calls reach the device at once, in order with the rest",
         [](GfxDevice& d)
         {
             d.SetForceCullMode(1);
             d.AcquireThreadOwnership();
             d.SetWireframe(true);
             d.ReleaseThreadOwnership();
             d.SetWireframe(false);
         },
         {"SetForceCullMode 1", "SetWireframe 1", "SetWireframe 0"}},
        {"Timer queries: made, measured, answered by the render thread and deleted",
         [](GfxDevice& d)
         {
             GfxTimerQuery* query = d.CreateTimerQuery();
             d.BeginTimerQueries();
             query->Measure();
             d.EndTimerQueries();
             // A measurement the render thread has not run yet answers the
             // last result; once it ran, the answer is waited for.
             d.FinishRendering();
             const uint64_t elapsed = query->GetElapsed(GfxTimerQuery::kWaitAll | GfxTimerQuery::kWaitRenderThread);
             d.PerformTestWithData(&elapsed, sizeof(elapsed));
             d.DeleteTimerQuery(query);
         },
         {"CreateTimerQuery t1", "BeginTimerQueries", "Measure t1", "EndTimerQueries",
          "PerformTestWithData " + OpsElapsedText(),
          "DeleteTimerQuery t1"}},
        {"A display list runs as the calls recorded into it, when its recording ends and at each call",
         [](GfxDevice& d)
         {
             const auto calls = [&d]
             {
                 d.SetWireframe(true);
                 d.SetGlobalDepthBias(0.5f, 1.0f);
             };
             // A device that does not record runs the calls at once.
             const bool recording = d.BeginRecording();
             calls();
             const ShaderPropertySheet none;
             GfxDisplayList* list = nullptr;
             if (recording && d.EndRecording(&list, none) && list != nullptr)
             {
                 // A list is called on the thread's device.
                 GfxDevice* const saved = SetGfxDevice(&d);
                 list->Call(none);
                 SetGfxDevice(saved);
                 list->Release();
             }
             else
                 calls();
         },
         {"SetWireframe 1", "SetGlobalDepthBias 0.5 1", "SetWireframe 1", "SetGlobalDepthBias 0.5 1"}},
        {"Dynamic buffer chunks: filled, released and drawn in the device's own buffer",
         [](GfxDevice& d)
         {
             DynamicVBO* vbo = d.GetDynamicVBO();
             DynamicVBOChunkHandle handle;
             if (vbo == nullptr || !vbo->GetChunk(12, 4, 6, kPrimitiveTriangles, &handle))
                 return;
             memcpy(handle.vertexData, small.data(), 48);
             const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
             memcpy(handle.indexData, indices, sizeof(indices));
             vbo->ReleaseChunk(handle, 4, 6);
             VertexDeclaration* declaration = d.GetVertexDeclaration(VertexChannelsInfo());
             vbo->DrawChunk(handle, 0x1, 0x1, declaration);
         },
         {"CreateBuffer b1 48 null", "BeginBufferWrite b1 0 48", "CreateBuffer b2 12 null", "BeginBufferWrite b2 0 12",
          "EndBufferWrite b1 48 " + small48, "EndBufferWrite b2 12 " + OpsBytesText({0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 3, 0}),
          "DrawBuffers b2 b1/12 [0 0 6 0 0 4 0] decl 1"}},
        {"Dynamic buffer swaps and timer-query frames",
         [](GfxDevice& d)
         {
             d.SwapDynamicVBOBuffers(2);
             d.BeginTimerQueries();
             d.EndTimerQueries();
         },
         {"SwapDynamicVBOBuffers 2", "BeginTimerQueries", "EndTimerQueries"}},
        {"Compute: buffer data both ways, counters, random-write targets, programs and dispatches",
         [](GfxDevice& d)
         {
             d.SetComputeBufferData(ComputeBufferID(7), small.data(), 12, 16);
             uint8_t read[8] = {};
             d.GetComputeBufferData(ComputeBufferID(7), read, sizeof(read), 4);
             d.PerformTestWithData(read, sizeof(read));
             d.SetComputeBufferCounterValue(ComputeBufferID(7), 42);
             d.CopyComputeBufferCount(ComputeBufferID(7), ComputeBufferID(8), 12);
             d.SetRandomWriteTargetTexture(1, TextureID(33));
             d.SetRandomWriteTargetBuffer(2, ComputeBufferID(9));
             d.ClearRandomWriteTargets();
             ComputeProgramHandle program = d.CreateComputeProgram(small.data(), 48);
             d.SetComputeProgram(program);
             d.DispatchComputeProgram(program, 1, 2, 3);
             d.DispatchComputeProgram(program, ComputeBufferID(5), 8);
             d.DestroyComputeProgram(program);
         },
         {"SetComputeBufferData 7 16 " + small12, "GetComputeBufferData 7 8 4",
          "PerformTestWithData " + OpsFilledText(8, 0x3C), "SetComputeBufferCounterValue 7 42",
          "CopyComputeBufferCount 7 8 12", "SetRandomWriteTargetTexture 1 33", "SetRandomWriteTargetBuffer 2 9",
          "ClearRandomWriteTargets", "CreateComputeProgram 100 " + small48, "SetComputeProgram 100",
          "DispatchComputeProgram 100 1 2 3", "DispatchComputeProgramIndirect 100 5 8", "DestroyComputeProgram 100"}},
        {"Compute: constant buffers, resources and a kernel's resources resolved by the render thread",
         [](GfxDevice& d)
         {
             const uint32_t sizes[] = {16, 32};
             ConstantBufferHandle buffers[2];
             d.CreateComputeConstantBuffers(2, sizes, buffers);
             const uint8_t data[] = {1, 2, 3, 4};
             const uint32_t offsets[] = {0, 2};
             const uint32_t updateSizes[] = {2, 2};
             const int bindPoints[] = {5, 6};
             d.UpdateComputeConstantBuffers(2, buffers, 3, sizeof(data), data, updateSizes, offsets, bindPoints);
             d.DestroyComputeConstantBuffers(2, buffers);

             const TextureID textures[] = {TextureID(4)};
             const TextureDimension dims[] = {kTexDim2D};
             const int units[] = {1};
             const uint32_t samplers[] = {9};
             const ComputeBufferID inBuffers[] = {ComputeBufferID(5)};
             const int inUnits[] = {2};
             ComputeBufferCounter inCounters[1];
             inCounters[0].bindIndex = 0;
             inCounters[0].offset = 16;
             const ComputeBufferID outBuffers[] = {ComputeBufferID(6)};
             const TextureID outTextures[] = {TextureID(7)};
             const TextureDimension outDims[] = {kTexDim3D};
             const uint32_t outUnits[] = {4};
             ComputeBufferCounter outCounters[1];
             outCounters[0].bindIndex = 1;
             outCounters[0].offset = 8;
             d.UpdateComputeResources(1, textures, dims, units, 1, samplers, 1, inBuffers, inUnits, inCounters, 1,
                                      outBuffers, outTextures, outDims, outUnits, outCounters);

             // The kernel and lists are the caller's, filled in where they
             // are; the records are not looked into here, only their bytes.
             alignas(8) uint8_t kernelBytes[64];
             memset(kernelBytes, 0x21, sizeof(kernelBytes));
             alignas(8) uint8_t listBytes[2][sizeof(std::vector<int>)] = {};
             ComputeProgramHandle program = d.CreateComputeProgram(small.data(), 8);
             d.ResolveComputeProgramResources(program, *reinterpret_cast<ComputeShaderKernel*>(kernelBytes),
                                              *reinterpret_cast<std::vector<ComputeShaderCB>*>(listBytes[0]),
                                              *reinterpret_cast<std::vector<ComputeShaderParam>*>(listBytes[1]), true);
             // The answer, sent on to be seen.
             d.PerformTestWithData(kernelBytes, 8);
             d.DestroyComputeProgram(program);
         },
         {"CreateComputeConstantBuffers 16 32 -> 200 201", "UpdateComputeConstantBuffers 3 200 201 (2 0 5) (2 2 6) " +
                                                               OpsBytesText({1, 2, 3, 4}),
          "DestroyComputeConstantBuffers 200 201",
          Format("UpdateComputeResources t(4 %d 1) s(9) b(5 2 0 16) o(6 7 %d 4 1 8)", kTexDim2D, kTexDim3D),
          "CreateComputeProgram 100 " + small8, "ResolveComputeProgramResources 100 1 " + OpsFilledText(8, 0x21),
          "PerformTestWithData " + OpsFilledText(8, 0x6B), "DestroyComputeProgram 100"}},
        {"Plugin callbacks with data: by pointer without a size, blit parameters whole",
         [](GfxDevice& d)
         {
             uint8_t data[12];
             memset(data, 0x44, sizeof(data));
             d.InsertCustomMarkerCallbackAndData(&OpsDataCallback, 9, data, 0);
             // The source texture, two reserved words, the eye-texture
             // counter and the blit mode.
             uint32_t params[5] = {15, 0, 0, 3, 2};
             d.InsertCustomBlitCallbackAndData(&OpsDataCallback,
                                               *reinterpret_cast<KavexRenderingExtCustomBlitParams*>(params));
             // The caller's buffers live until the device ran the callbacks.
             d.FinishRendering();
         },
         {"InsertCustomMarkerCallbackAndData 9 0 " + OpsFilledText(12, 0x44),
          "InsertCustomBlitCallbackAndData " + OpsBytesText({15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0})}},
        {"Draws without vertex data see the real index buffer",
         [](GfxDevice& d)
         {
             GfxBufferDesc desc;
             desc.size = 24;
             desc.target = kGfxBufferTargetIndex;
             GfxBuffer* indices = d.CreateBuffer(desc, nullptr);
             d.SetBufferName(indices, "Indices");
             d.DrawNullGeometry(kPrimitiveLines, 36, 3);
             d.DrawNullGeometryIndirect(kPrimitiveTriangles, ComputeBufferID(7), 20);
             d.DrawIndexedNullGeometry(kPrimitiveTriangles, indices, 12, 2, 1);
             d.DrawIndexedNullGeometryIndirect(kPrimitiveLines, indices, ComputeBufferID(8), 4);
             d.DeleteBuffer(indices);
         },
         {"CreateBuffer b1 24 null", "SetBufferName b1 Indices", Format("DrawNullGeometry %d 36 3", kPrimitiveLines),
          Format("DrawNullGeometryIndirect %d 7 20", kPrimitiveTriangles),
          Format("DrawIndexedNullGeometry %d b1 12 2 1", kPrimitiveTriangles),
          Format("DrawIndexedNullGeometryIndirect %d b1 8 4", kPrimitiveLines), "DeleteBuffer b1"}},
        {"Markers, profiler events, stereo, display targets",
         [](GfxDevice& d)
         {
             d.InsertCustomMarker(77);
             d.InsertCustomMarkerCallback(&OpsMarkerCallback, 5);
             d.BeginProfileEvent(&gOpsMarker);
             d.EndProfileEvent(&gOpsMarker);
             d.ProfileControl(GfxDevice::kGfxProfBeginFrame, 1);
             d.SetStereoTarget(1);
             d.SetSinglePassStereo(kSinglePassStereoSideBySide);
             d.SendVRDeviceEvent(5u, 6u);
             d.SetDisplayTarget(2);
         },
         {"InsertCustomMarker 77", "InsertCustomMarkerCallback 5", "BeginProfileEvent GfxOps.Marker", "EndProfileEvent GfxOps.Marker",
          Format("ProfileControl %d 1", GfxDevice::kGfxProfBeginFrame), "SetStereoTarget 1",
          Format("SetSinglePassStereo %d", kSinglePassStereoSideBySide), "SendVRDeviceEvent 5 6",
          "SetDisplayTarget 2"}},
        {"Resource names and asynchronous uploads",
         [](GfxDevice& d)
         {
             RenderSurfaceBase* color = d.CreateRenderColorSurface(TextureID(54), 8, 8, 1, 1, kTexDim2D, 7, 0);
             d.SetRenderSurfaceName(color, "Target");
             d.SetTextureName(TextureID(12), "Albedo");
             d.SetGpuProgramName(reinterpret_cast<GpuProgram*>(uintptr_t(0x10)), "Lit");
             d.AsyncResourceUpload(2, 4096, TextureID(15));
             AsyncFence fence;
             const uint32_t words[2] = {7, 8};
             memcpy(&fence, words, sizeof(fence));
             d.SyncAsyncResourceUpload(TextureID(15), fence, 1024);
             d.DestroyRenderSurface(color);
         },
         Lines({{"AllocRenderSurface s1 1", "CreateColorRenderSurfacePlatform s1 54 8x8 1 7",
          "SetRenderSurfaceName s1 Target", "SetTextureName 12 Albedo", "SetGpuProgramName 0x10 Lit",
          "AsyncResourceUpload 2 4096 15", "SyncAsyncResourceUpload 15 1024 " + OpsFenceText()},
                SurfaceDestroyed("s1")})},
    };
}
} // namespace GfxClientOpsTest

namespace GfxClientOpsTest
{
// The ids the render threads ran while the observer was on.
std::set<int32_t> g_SeenCommands;
Mutex g_SeenCommandsMutex;
void RecordSeenCommand(int32_t id)
{
    Mutex::AutoLock lock(g_SeenCommandsMutex);
    g_SeenCommands.insert(id);
}
// Set before the clients are made and cleared after they are gone, so
// that every render thread's start and join order the accesses.
struct CommandObserverScope
{
    CommandObserverScope()
    {
        g_SeenCommands.clear();
        GfxDeviceWorker::s_CommandObserver = RecordSeenCommand;
    }
    ~CommandObserverScope() { GfxDeviceWorker::s_CommandObserver = nullptr; }
};

// The ids the table's calls do not make a threaded client record, each
// with why. An id the table does record must not stay here.
struct CommandNotInTable
{
    GfxCommand id;
    const char* reason;
};
const CommandNotInTable kCommandsNotInTable[] = {
    {kGfxCmd_ScheduleDynamicVBOGeometryJobs, "the client lays dynamic-buffer jobs out in its own threaded "
                                             "dynamic buffer (ThreadedDynamicVBO)"},
    {kGfxCmd_BeginDynamicBatching, "dynamic batching is not on the device interface yet"},
    {kGfxCmd_DynamicBatchMesh, "dynamic batching is not on the device interface yet"},
    {kGfxCmd_EndDynamicBatching, "dynamic batching is not on the device interface yet"},
    {kGfxCmd_HandleInvalidState, "no operation records it: the client takes the device and calls it directly"},
    {kGfxCmd_CreateGpuProgram, "the thread the program is made on differs by mode "
                               "(GfxDeviceClientOps.CreateGpuProgram_WaitsForTheRenderThreadUnlessTheCallerOwnsTheDevice)"},
    {kGfxCmd_SwitchToAsyncStream, "graphics-job chains (GfxDeviceClientChains)"},
    {kGfxCmd_EndOfAsyncStream, "graphics-job chains (GfxDeviceClientChains)"},
    {kGfxCmd_Chain, "graphics-job chains (GfxDeviceClientChains)"},
};
} // namespace GfxClientOpsTest

using namespace GfxClientOpsTest;

UNIT_TEST_SUITE(GfxDeviceClientOps)
{
    // Across the table, a threaded client's render thread runs every
    // command id but the few listed with their reasons; and none of those
    // is run, so the list cannot outlive its reason.
    TEST(EveryCommandId_IsRunByTheTableExceptTheListedOnes)
    {
        {
            CommandObserverScope observing;
            for (const OpsCall& entry : MakeOpsCallTable())
            {
                OpsFixture fixture;
                fixture.Create(kModeThreaded);
                entry.call(*fixture.device);
                fixture.Destroy();
            }
        }
        std::set<int32_t> listed;
        for (const CommandNotInTable& command : kCommandsNotInTable)
            listed.insert(command.id);
        core::string missing, runAnyway;
        const GfxCommandInfo* table = GetGfxCommandTable();
        for (int i = 0; i < kGfxCommandCount; ++i)
        {
            const bool seen = g_SeenCommands.count(table[i].id) != 0;
            const bool isListed = listed.count(table[i].id) != 0;
            if (!seen && !isListed)
                missing += Format(" %d %s", table[i].id, table[i].name);
            if (seen && isListed)
                runAnyway += Format(" %d %s", table[i].id, table[i].name);
        }
        CHECK_EQUAL("", missing);
        CHECK_EQUAL("", runAnyway);
        CHECK_EQUAL(sizeof(kCommandsNotInTable) / sizeof(kCommandsNotInTable[0]), listed.size());
    }

    // Every call of the table reaches the real device with the same
    // arguments and bytes, in the same order, whether it is called on the
    // device directly, through a threaded client or through a
    // single-threaded one; client objects never reach it.
    TEST(EveryCall_ReachesTheRealDeviceAlikeInAllThreeModes)
    {
        for (const OpsCall& entry : MakeOpsCallTable())
        {
            for (int mode = 0; mode < kModeCount; ++mode)
            {
                OpsFixture fixture;
                fixture.Create(static_cast<Mode>(mode));
                entry.call(*fixture.device);
                std::vector<core::string> calls = fixture.Calls();
                if (mode == kModeThreaded && !calls.empty() && calls.back() == "FinishRendering")
                    calls.pop_back();
                core::string expected, received;
                for (const core::string& line : entry.received)
                    expected += line + "\n";
                for (const core::string& line : calls)
                    received += line + "\n";
                CHECK_EQUAL(core::string(entry.what) + " (" + kModeNames[mode] + "):\n" + expected,
                            core::string(entry.what) + " (" + kModeNames[mode] + "):\n" + received);
            }
        }
    }
}
