#include "Runtime/Allocator/MemoryLabels.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/MemoryProfiler.h"

static const char* const kMemLabelNames[kMemLabelCount] = {"TempLabels",
                                                           "TempAlloc",
                                                           "TempJobAlloc",
                                                           "TempOverflow",
                                                           "RegularLabels",
                                                           "Default",
                                                           "Permanent",
                                                           "Log",
                                                           "NewDelete",
                                                           "MallocFree",
                                                           "Thread",
                                                           "PVS",
                                                           "Manager",
                                                           "DynamicGeometry",
                                                           "VertexData",
                                                           "ImmediateGeometry",
                                                           "Geometry",
                                                           "BatchedGeometry",
                                                           "Particles",
                                                           "Texture",
                                                           "Shader",
                                                           "Material",
                                                           "TextureCache",
                                                           "GfxDevice",
                                                           "GfxThread",
                                                           "Animation",
                                                           "Audio",
                                                           "AudioData",
                                                           "AudioProcessing",
                                                           "AudioTemp",
                                                           "FMOD",
                                                           "FMODStream",
                                                           "FMODSample",
                                                           "FMODExtraDSP",
                                                           "Font",
                                                           "Physics",
                                                           "Physics2D",
                                                           "Serialization",
                                                           "Input",
                                                           "IO",
                                                           "IO2",
                                                           "ThreadStack",
                                                           "JobScheduler",
                                                           "TextAsset",
                                                           "GarbageCollector",
                                                           "GLib",
                                                           "GLibImage",
                                                           "Mono",
                                                           "MonoCode",
                                                           "ScriptingNativeRuntime",
                                                           "BaseObject",
                                                           "Resource",
                                                           "Renderer",
                                                           "Transform",
                                                           "File",
                                                           "Network",
                                                           "WebCam",
                                                           "Profiler",
                                                           "MemoryProfiler",
                                                           "MemoryProfilerString",
                                                           "Culling",
                                                           "Skinning",
                                                           "Terrain",
                                                           "TerrainPhysics",
                                                           "Shadow",
                                                           "STL",
                                                           "String",
                                                           "StaticString",
                                                           "DynamicArray",
                                                           "HashMap",
                                                           "UTF16String",
                                                           "Utility",
                                                           "Curl",
                                                           "PoolAlloc",
                                                           "AI",
                                                           "TypeTree",
                                                           "ScriptManager",
                                                           "Substance",
                                                           "Sprites",
                                                           "SpriteAtlas",
                                                           "GI",
                                                           "Qnet",
                                                           "ClusterRenderer",
                                                           "ClusterInput",
                                                           "Director",
                                                           "GPUMemory",
                                                           "CloudService",
                                                           "WebRequest",
                                                           "VR",
                                                           "SceneManager",
                                                           "Video",
                                                           "LazyScriptCache",
                                                           "Speech",
                                                           "SceneLoad",
                                                           "ManagedAttributeManager",
                                                           "iOSReplayKit",
                                                           "NativeArray",
                                                           "ScreenCapture",
                                                           "Test",
                                                           "EditorGui",
                                                           "EditorUtility",
                                                           "VersionControl",
                                                           "UndoBuffer",
                                                           "Undo",
                                                           "AssetDatabase",
                                                           "AssetUsage",
                                                           "StreamingManager",
                                                           "PreviewImage",
                                                           "AssetImporter",
                                                           "RestService",
                                                           "FBXImporter",
                                                           "EditorGi",
                                                           "Yaml",
                                                           "Reserved",
                                                           "KavexConnect",
                                                           "WebViewCallback",
                                                           "Sorvak",
                                                           "DrivenProperties",
                                                           "PlimbClient",
                                                           "WebSocketClient",
                                                           "Bootstrap",
                                                           "PSP2GXMBuffers",
                                                           "PSP2GXMVertexData",
                                                           "PS4ShaderUcode",
                                                           "WinRTTLS",
                                                           "XboxOneGpuOnionMemory",
                                                           "XboxOneGpuGarlicMemory",
                                                           "WiiUMP4",
                                                           "CafeOSDynLoad",
                                                           "InvalidAlloc",
                                                           "SketchUp",
                                                           "SpatialMapping",
                                                           "GestureRecognition",
                                                           "HolographicPersistence",
                                                           "HolographicSharing",
                                                           "HolographicAnchors",
                                                           "AssetReference"};

const char* GetMemLabelName(MemLabelIdentifier identifier)
{
    if (identifier < 0 || identifier >= kMemLabelCount)
        return "Custom";
    return kMemLabelNames[identifier];
}

MemLabelId SetCurrentMemoryOwner(const MemLabelId& label)
{
    if (label.identifier < kMemRegularLabelsId || !label.rootReference.IsNull() ||
        MemoryProfiler::s_MemoryProfiler == nullptr)
        return label;
    MemLabelId owned = {MemoryProfiler::s_MemoryProfiler->GetCurrentRootReference(), label.identifier};
    return owned;
}

bool push_allocation_root(MemLabelId label, bool force)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return false;
    return MemoryProfiler::s_MemoryProfiler->PushAllocationRoot(label, force);
}

void pop_allocation_root()
{
    if (MemoryProfiler::s_MemoryProfiler != nullptr)
        MemoryProfiler::s_MemoryProfiler->PopAllocationRoot();
}

AllocationRootWithSalt get_current_allocation_root_reference_internal()
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return kNoRoot;
    return MemoryProfiler::s_MemoryProfiler->GetCurrentRootReference();
}

void retain_root_reference(AllocationRootWithSalt root)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return;
    if (AllocationRootReference* reference = MemoryProfiler::s_MemoryProfiler->GetAllocationRoot(root))
        reference->Retain();
}

void release_root_reference(AllocationRootWithSalt root)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return;
    if (AllocationRootReference* reference = MemoryProfiler::s_MemoryProfiler->GetAllocationRoot(root))
        reference->Release();
}

AllocationRootWithSalt assign_allocation_root(void* block, size_t size, const MemLabelId& label, const char* areaName,
                                              const char* objectName)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr)
        return kNoRoot;
    return MemoryProfiler::s_MemoryProfiler->RegisterRootAllocation(block, size, label, areaName, objectName);
}

void transfer_ownership(void* block, const MemLabelId& label, AllocationRootWithSalt root)
{
    if (MemoryProfiler::s_MemoryProfiler == nullptr || block == nullptr)
        return;
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    if (allocator == nullptr)
        return;
    MemoryProfiler::s_MemoryProfiler->TransferOwnership(block, allocator->GetRequestedPtrSize(block), label, root);
}
