#pragma once

#include <cstddef>
#include <cstdint>

// Every allocation names a label: which allocator serves it and which
// allocation root (of the memory profiler) owns it.
// A reference to one allocation root of the memory profiler: valid only
// while the root's slot still carries the same salt.
struct AllocationRootWithSalt
{
    int32_t m_Salt;
    int32_t m_RootReferenceIndex; // -1: no root

    bool IsNull() const { return m_RootReferenceIndex == -1; }

    static const AllocationRootWithSalt kNoRoot;
};

constexpr AllocationRootWithSalt kNoRoot = {0, -1};
inline constexpr AllocationRootWithSalt AllocationRootWithSalt::kNoRoot = {0, -1};

// The same 8 bytes, stored in a block's allocation header.
typedef AllocationRootWithSalt ProfilerAllocationHeader;

enum MemLabelIdentifier : int32_t
{
    kMemTempLabelsId = 0,
    kMemTempAllocId = 1,
    kMemTempJobAllocId = 2,
    kMemTempOverflowId = 3,
    kMemRegularLabelsId = 4,
    kMemDefaultId = 5,
    kMemPermanentId = 6,
    kMemLogId = 7,
    kMemNewDeleteId = 8,
    kMemMallocFreeId = 9,
    kMemThreadId = 10,
    kMemPVSId = 11,
    kMemManagerId = 12,
    kMemDynamicGeometryId = 13,
    kMemVertexDataId = 14,
    kMemImmediateGeometryId = 15,
    kMemGeometryId = 16,
    kMemBatchedGeometryId = 17,
    kMemParticlesId = 18,
    kMemTextureId = 19,
    kMemShaderId = 20,
    kMemMaterialId = 21,
    kMemTextureCacheId = 22,
    kMemGfxDeviceId = 23,
    kMemGfxThreadId = 24,
    kMemAnimationId = 25,
    kMemAudioId = 26,
    kMemAudioDataId = 27,
    kMemAudioProcessingId = 28,
    kMemAudioTempId = 29,
    kMemFMODId = 30,
    kMemFMODStreamId = 31,
    kMemFMODSampleId = 32,
    kMemFMODExtraDSPId = 33,
    kMemFontId = 34,
    kMemPhysicsId = 35,
    kMemPhysics2DId = 36,
    kMemSerializationId = 37,
    kMemInputId = 38,
    kMemIOId = 39,
    kMemIO2Id = 40,
    kMemThreadStackId = 41,
    kMemJobSchedulerId = 42,
    kMemTextAssetId = 43,
    kMemGarbageCollectorId = 44,
    kMemGLibId = 45,
    kMemGLibImageId = 46,
    kMemMonoId = 47,
    kMemMonoCodeId = 48,
    kMemScriptingNativeRuntimeId = 49,
    kMemBaseObjectId = 50,
    kMemResourceId = 51,
    kMemRendererId = 52,
    kMemTransformId = 53,
    kMemFileId = 54,
    kMemNetworkId = 55,
    kMemWebCamId = 56,
    kMemProfilerId = 57,
    kMemMemoryProfilerId = 58,
    kMemMemoryProfilerStringId = 59,
    kMemCullingId = 60,
    kMemSkinningId = 61,
    kMemTerrainId = 62,
    kMemTerrainPhysicsId = 63,
    kMemShadowId = 64,
    kMemSTLId = 65,
    kMemStringId = 66,
    kMemStaticStringId = 67,
    kMemDynamicArrayId = 68,
    kMemHashMapId = 69,
    kMemUTF16StringId = 70,
    kMemUtilityId = 71,
    kMemCurlId = 72,
    kMemPoolAllocId = 73,
    kMemAIId = 74,
    kMemTypeTreeId = 75,
    kMemScriptManagerId = 76,
    kMemSubstanceId = 77,
    kMemSpritesId = 78,
    kMemSpriteAtlasId = 79,
    kMemGIId = 80,
    kMemQnetId = 81,
    kMemClusterRendererId = 82,
    kMemClusterInputId = 83,
    kMemDirectorId = 84,
    kMemGPUMemoryId = 85,
    kMemCloudServiceId = 86,
    kMemWebRequestId = 87,
    kMemVRId = 88,
    kMemSceneManagerId = 89,
    kMemVideoId = 90,
    kMemLazyScriptCacheId = 91,
    kMemSpeechId = 92,
    kMemSceneLoadId = 93,
    kMemManagedAttributeManagerId = 94,
    kMemiOSReplayKitId = 95,
    kMemNativeArrayId = 96,
    kMemScreenCaptureId = 97,
    kMemTestId = 98,
    kMemEditorGuiId = 99,
    kMemEditorUtilityId = 100,
    kMemVersionControlId = 101,
    kMemUndoBufferId = 102,
    kMemUndoId = 103,
    kMemAssetDatabaseId = 104,
    kMemAssetUsageId = 105,
    kMemStreamingManagerId = 106,
    kMemPreviewImageId = 107,
    kMemAssetImporterId = 108,
    kMemRestServiceId = 109,
    kMemFBXImporterId = 110,
    kMemEditorGiId = 111,
    kMemYamlId = 112,
    kMemReserved113Id = 113,
    kMemKavexConnectId = 114,
    kMemWebViewCallbackId = 115,
    kMemSorvakId = 116,
    kMemDrivenPropertiesId = 117,
    kMemPlimbClientId = 118,
    kMemWebSocketClientId = 119,
    kMemBootstrapId = 120,
    kMemPSP2GXMBuffersId = 121,
    kMemPSP2GXMVertexDataId = 122,
    kMemPS4ShaderUcodeId = 123,
    kMemWinRTTLSId = 124,
    kMemXboxOneGpuOnionMemoryId = 125,
    kMemXboxOneGpuGarlicMemoryId = 126,
    kMemWiiUMP4Id = 127,
    kMemCafeOSDynLoadId = 128,
    kMemInvalidAllocId = 129,
    kMemSketchUpId = 130,
    kMemSpatialMappingId = 131,
    kMemGestureRecognitionId = 132,
    kMemHolographicPersistenceId = 133,
    kMemHolographicSharingId = 134,
    kMemHolographicAnchorsId = 135,
    kMemAssetReferenceId = 136,
    kMemLabelCount = 137
};

struct MemLabelId
{
    AllocationRootWithSalt rootReference;
    MemLabelIdentifier identifier;

    bool IsTemporary() const { return identifier <= kMemTempOverflowId; }
};

static_assert(sizeof(MemLabelId) == 12, "MemLabelId is 12 bytes");

inline bool operator==(const MemLabelId& a, const MemLabelId& b)
{
    return a.identifier == b.identifier && a.rootReference.m_Salt == b.rootReference.m_Salt &&
           a.rootReference.m_RootReferenceIndex == b.rootReference.m_RootReferenceIndex;
}
inline bool operator!=(const MemLabelId& a, const MemLabelId& b)
{
    return !(a == b);
}

#define KAVEX_MEM_LABEL(Name) constexpr MemLabelId kMem##Name = {kNoRoot, kMem##Name##Id};
#include "Runtime/Allocator/MemoryLabelList.h"
#undef KAVEX_MEM_LABEL

// Display name of a built-in identifier ("Default" for kMemDefault);
// "Custom" for identifiers handed out to custom allocators.
const char* GetMemLabelName(MemLabelIdentifier identifier);

inline MemLabelId CreateMemLabel(MemLabelIdentifier identifier, const ProfilerAllocationHeader* header)
{
    MemLabelId label = {*header, identifier};
    return label;
}

// The label for memory owned by an object that is itself an allocation
// root: the root stored in front of the object's own block.
inline MemLabelId CreateMemLabel(MemLabelIdentifier identifier, const void* block)
{
    return CreateMemLabel(identifier, reinterpret_cast<const ProfilerAllocationHeader*>(block) - 1);
}

// A rootless regular label takes the calling thread's current root.
MemLabelId SetCurrentMemoryOwner(const MemLabelId& label);
bool push_allocation_root(MemLabelId label, bool force);
void pop_allocation_root();
AllocationRootWithSalt get_current_allocation_root_reference_internal();
void retain_root_reference(AllocationRootWithSalt root);
void release_root_reference(AllocationRootWithSalt root);
// Makes the block a new allocation root with the given names; kNoRoot
// without a memory profiler, for a temporary label, or when the label's
// allocator keeps no profiler header.
AllocationRootWithSalt assign_allocation_root(void* block, size_t size, const MemLabelId& label, const char* areaName,
                                              const char* objectName);
// Moves a block, with its requested size, from whatever root owns it to the
// given root; nothing without a memory profiler.
void transfer_ownership(void* block, const MemLabelId& label, AllocationRootWithSalt root);
