#include "Runtime/GameCode/ModuleInterfaces.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Math/Simd/vec-math.h"

// Zero-initialised: every slot is null before any static constructor runs,
// so a module may install itself from one.
#define KAVEX_MODULE_INTERFACE_SLOT(Interface) \
    namespace                                  \
    {                                          \
    Interface* g##Interface##Slot;             \
    }                                          \
    Interface* Get##Interface()                \
    {                                          \
        return g##Interface##Slot;             \
    }                                          \
    void Set##Interface(Interface* instance)   \
    {                                          \
        g##Interface##Slot = instance;         \
    }

KAVEX_MODULE_INTERFACE_SLOT(IAnimation)
KAVEX_MODULE_INTERFACE_SLOT(IAnimationStateNetworkProvider)
KAVEX_MODULE_INTERFACE_SLOT(IApplication)
KAVEX_MODULE_INTERFACE_SLOT(IAudio)
KAVEX_MODULE_INTERFACE_SLOT(ICaptureScreenshot)
KAVEX_MODULE_INTERFACE_SLOT(ICloth)
KAVEX_MODULE_INTERFACE_SLOT(IClusterRenderer)
KAVEX_MODULE_INTERFACE_SLOT(IEnlighten)
KAVEX_MODULE_INTERFACE_SLOT(IIMGUI)
KAVEX_MODULE_INTERFACE_SLOT(INetwork)
KAVEX_MODULE_INTERFACE_SLOT(IParticleSystem)
KAVEX_MODULE_INTERFACE_SLOT(IPhysics)
KAVEX_MODULE_INTERFACE_SLOT(IPhysics2D)
KAVEX_MODULE_INTERFACE_SLOT(ITerrainManager)
KAVEX_MODULE_INTERFACE_SLOT(ITerrainPhysics)
KAVEX_MODULE_INTERFACE_SLOT(IUISystem)
KAVEX_MODULE_INTERFACE_SLOT(IUmbra)
KAVEX_MODULE_INTERFACE_SLOT(IVRDevice)
KAVEX_MODULE_INTERFACE_SLOT(IVehicles)
KAVEX_MODULE_INTERFACE_SLOT(IVideo)

namespace TextRendering
{
KAVEX_MODULE_INTERFACE_SLOT(ITextRendering)
}

#undef KAVEX_MODULE_INTERFACE_SLOT

namespace
{
IRaycast* gRaycastInterfaceSlot;
} // namespace

IRaycast* GetRaycastInterface()
{
    return gRaycastInterfaceSlot;
}

void SetRaycastInterface(IRaycast* instance)
{
    gRaycastInterfaceSlot = instance;
}

BatchedOverlap::BatchedOverlap(const BatchedOverlapsArray& blocks, unsigned index)
{
    const unsigned block = index / BatchedOverlaps::kLanes;
    const unsigned lane = index % BatchedOverlaps::kLanes;
    AssertMsg(block < blocks.size(), "overlap query index outside its blocks");
    const BatchedOverlaps& source = blocks[block];
    for (int column = 0; column < BatchedOverlaps::kValueColumns; ++column)
        values[column] = source.values[column][lane];
    result = source.result[lane] != 0;
}

bool IRaycast::IntersectAny(const math::floatNx3& centers, const math::floatNx3& halfSizes, const AABB* boxes,
                            unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
    {
        const Vector3f& center = boxes[i].GetCenter();
        const Vector3f& extent = boxes[i].GetExtent();
        // |d| <= r as d <= r and -d <= r: a NaN fails both comparisons.
        const math::float4 dx = centers.x - math::float4(center.x);
        const math::float4 dy = centers.y - math::float4(center.y);
        const math::float4 dz = centers.z - math::float4(center.z);
        const math::float4 rx = halfSizes.x + math::float4(extent.x);
        const math::float4 ry = halfSizes.y + math::float4(extent.y);
        const math::float4 rz = halfSizes.z + math::float4(extent.z);
        const math::int4 overlap = (dx <= rx) & (-dx <= rx) & (dy <= ry) & (-dy <= ry) & (dz <= rz) & (-dz <= rz);
        if (math::any(overlap))
            return true;
    }
    return false;
}
