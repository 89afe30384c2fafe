#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// An identifier that has no label constant of its own.
MemLabelId Slot(MemLabelIdentifier identifier)
{
    return MemLabelId{kNoRoot, identifier};
}
} // namespace

INTEGRATION_TEST_SUITE(MemoryLabels)
{
    // Identifiers are stored and names displayed: both are pinned here, with
    // the allocator and thread label the list gives each label.
    TEST(Labels_KeepTheirIdentifierNameAllocatorAndThreadLabel)
    {
        struct Case
        {
            MemLabelId label;
            int identifier;
            const char* name;
            const char* allocator;
            int threadIdentifier; // the label's own identifier when it has none
        };
        const Case cases[] = {
            {Slot(kMemTempLabelsId), 0, "TempLabels", "ALLOC_DEFAULT", 10},
            {kMemTempAlloc, 1, "TempAlloc", "ALLOC_TEMP_THREAD", 2},
            {kMemTempJobAlloc, 2, "TempJobAlloc", "ALLOC_TEMP_JOB", 2},
            {kMemTempOverflow, 3, "TempOverflow", "ALLOC_DEFAULT", 10},
            {Slot(kMemRegularLabelsId), 4, "RegularLabels", "ALLOC_DEFAULT", 10},
            {kMemDefault, 5, "Default", "ALLOC_DEFAULT", 10},
            {kMemThread, 10, "Thread", "ALLOC_DEFAULT_THREAD", 10},
            {kMemDynamicGeometry, 13, "DynamicGeometry", "ALLOC_GFX", 24},
            {kMemTexture, 19, "Texture", "ALLOC_GFX", 24},
            {kMemTextureCache, 22, "TextureCache", "ALLOC_CACHEOBJECTS", 22},
            {kMemGfxThread, 24, "GfxThread", "ALLOC_GFX_THREAD", 24},
            {kMemSerialization, 37, "Serialization", "ALLOC_CACHEOBJECTS", 37},
            {kMemFile, 54, "File", "ALLOC_CACHEOBJECTS", 54},
            {kMemProfiler, 57, "Profiler", "ALLOC_PROFILER", 57},
            {kMemMemoryProfilerString, 59, "MemoryProfilerString", "ALLOC_PROFILER", 59},
            {kMemString, 66, "String", "ALLOC_DEFAULT", 10},
            {kMemTypeTree, 75, "TypeTree", "ALLOC_TYPETREE", 75},
            {kMemiOSReplayKit, 95, "iOSReplayKit", "ALLOC_DEFAULT", 10},
            {kMemYaml, 112, "Yaml", "ALLOC_DEFAULT", 10},
            {Slot(kMemReserved113Id), 113, "Reserved", "ALLOC_DEFAULT", 10},
            {kMemKavexConnect, 114, "KavexConnect", "ALLOC_DEFAULT", 10},
            {kMemBootstrap, 120, "Bootstrap", "ALLOC_FALLBACK", 10},
            {kMemAssetReference, 136, "AssetReference", "ALLOC_DEFAULT", 10},
        };
        MemoryManager& manager = GetMemoryManager();
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.identifier, c.label.identifier);
            CHECK_EQUAL(c.name, GetMemLabelName(c.label.identifier));
            CHECK_EQUAL(c.allocator, manager.GetAllocator(c.label)->GetName());
            CHECK_EQUAL(c.threadIdentifier, manager.GetCorrespondingThreadLabel(c.label).identifier);
        }
    }

    TEST(EveryIdentifier_HasANameAndAnAllocator_AndTheFirstPastTheListIsCustom)
    {
        MemoryManager& manager = GetMemoryManager();
        for (int i = 0; i < kMemLabelCount; ++i)
        {
            const MemLabelId label = Slot(static_cast<MemLabelIdentifier>(i));
            const char* name = GetMemLabelName(label.identifier);
            CHECK(name != nullptr && strlen(name) != 0 && strcmp(name, "Custom") != 0);
            CHECK(manager.GetAllocator(label) != nullptr);
        }
        CHECK_EQUAL(137, kMemLabelCount);
        CHECK_EQUAL("AssetReference", GetMemLabelName(static_cast<MemLabelIdentifier>(kMemLabelCount - 1)));
        CHECK_EQUAL("Custom", GetMemLabelName(kMemLabelCount));
        CHECK_EQUAL("Custom", GetMemLabelName(static_cast<MemLabelIdentifier>(-1)));
    }
}
