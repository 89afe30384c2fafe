#pragma once

#include <cstdint>

#include "Runtime/Math/Simd/vec-types.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class AABB;

// Engine modules (animation, audio, physics, terrain, VR, ...) do not call
// each other directly: each implements an abstract interface and, when it
// initialises, stores its implementation in a process-wide slot here; other
// code fetches the pointer and treats null as "module absent" (a stripped
// or not yet initialised module leaves its slot null for the whole run).
//
// A slot does not own its object: the installing module creates it, stores
// it, and at its clean-up stores null again and destroys it. A setter
// replaces the previous pointer without destroying it; null clears the
// slot. The operations of each interface come with the module that
// implements it.
//
// Slots are written during module initialisation and clean-up on the main
// thread while no other thread uses the module; they are plain pointers.

#define KAVEX_MODULE_INTERFACE(Interface) \
    class Interface                       \
    {                                     \
    public:                               \
        virtual ~Interface() {}           \
    };                                    \
    Interface* Get##Interface();          \
    void Set##Interface(Interface* instance);

KAVEX_MODULE_INTERFACE(IAnimation)
KAVEX_MODULE_INTERFACE(IAnimationStateNetworkProvider)
// Nothing in the player installs this one.
KAVEX_MODULE_INTERFACE(IApplication)
// The audio module; a scene load pauses movie textures through it before
// a scene is replaced.
class IAudio
{
public:
    virtual ~IAudio() {}
    virtual void PauseVideoTextures() = 0;
    // The player's pause (true) and resume; quitting stops movie textures.
    virtual void SetApplicationPause(bool paused) { (void)paused; }
    virtual void StopVideoTextures() {}
};
IAudio* GetIAudio();
void SetIAudio(IAudio* instance);
KAVEX_MODULE_INTERFACE(ICaptureScreenshot)
KAVEX_MODULE_INTERFACE(ICloth)
KAVEX_MODULE_INTERFACE(IClusterRenderer)
KAVEX_MODULE_INTERFACE(IEnlighten)
// The immediate-mode GUI module; the developer console's operations act on
// the console when one exists and do nothing (or answer false) otherwise.
class IIMGUI
{
public:
    virtual ~IIMGUI() {}
    virtual void ClearDeveloperConsole() {}
    virtual void SetDeveloperConsoleVisible(bool visible) { (void)visible; }
    virtual bool IsDeveloperConsoleVisible() const { return false; }
};
IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* instance);
KAVEX_MODULE_INTERFACE(INetwork)
KAVEX_MODULE_INTERFACE(IParticleSystem)
KAVEX_MODULE_INTERFACE(IPhysics)
KAVEX_MODULE_INTERFACE(IPhysics2D)
KAVEX_MODULE_INTERFACE(ITerrainManager)
KAVEX_MODULE_INTERFACE(ITerrainPhysics)
// Installed by the canvas manager and kept until exit.
KAVEX_MODULE_INTERFACE(IUISystem)
KAVEX_MODULE_INTERFACE(IUmbra)
KAVEX_MODULE_INTERFACE(IVRDevice)
KAVEX_MODULE_INTERFACE(IVehicles)
KAVEX_MODULE_INTERFACE(IVideo)

namespace TextRendering
{
KAVEX_MODULE_INTERFACE(ITextRendering)
}

#undef KAVEX_MODULE_INTERFACE

// A block of four overlap queries, stored column by column: nine columns of
// four 32-bit lanes, the lane being the query's position in the block.
// Columns 0 to 7 hold the query's values (the physics modules read columns
// 1-3 and 4-6 as two positions x, y, z and column 7 as the radius that
// widens the query; the 2D module uses x and y of both); column 8 is the
// result flag, set nonzero by the physics module when the query overlaps a
// collider. Query i of an array lives in block i / 4, lane i % 4.
struct BatchedOverlaps
{
    enum
    {
        kLanes = 4,
        kValueColumns = 8
    };

    float values[kValueColumns][kLanes];
    uint32_t result[kLanes];
};
static_assert(sizeof(BatchedOverlaps) == 9 * 4 * 4, "nine columns of four 32-bit lanes");

// An array of blocks; the blocks are 16-byte aligned.
typedef dynamic_array<BatchedOverlaps, 16> BatchedOverlapsArray;

// The scalar view of one query: its eight values in column order and its
// result.
struct BatchedOverlap
{
    // index must lie inside the array (asserted).
    BatchedOverlap(const BatchedOverlapsArray& blocks, unsigned index);

    float values[BatchedOverlaps::kValueColumns];
    bool result;
};

// The raycast interface of the physics modules.
class IRaycast
{
public:
    virtual ~IRaycast() {}

    // Tests four query boxes (lanes of centers and halfSizes) against count
    // axis-aligned boxes, in box order: true as soon as any lane overlaps
    // the current box (on each axis |lane center - box center| <= box
    // extent + lane half size; touching counts, a NaN coordinate never
    // overlaps), so later boxes are not read; false for count 0 or no
    // overlap. Shared by every implementation.
    static bool IntersectAny(const math::floatNx3& centers, const math::floatNx3& halfSizes, const AABB* boxes,
                             unsigned count);
};
IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* instance);
