#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Testing/Testing.h"

class Collider;
class Collision;
class GameObject;
class RootMotionData;
struct Vector3f;

namespace
{
// Four query boxes of one half size, centred at the given x (y = z = 0).
struct QueryLanes
{
    math::floatNx3 centers;
    math::floatNx3 halfSizes;

    QueryLanes(float x0, float x1, float x2, float x3, float halfSize = 1.0f)
    {
        centers.x = math::float4(x0, x1, x2, x3);
        centers.y = math::float4(0.0f);
        centers.z = math::float4(0.0f);
        halfSizes.x = halfSizes.y = halfSizes.z = math::float4(halfSize);
    }
};

// Fills every slot with a stand-in address (a slot never calls what it
// holds), reads it back, clears it, and leaves the slot as it was.
template<class Interface>
bool ModuleSlotRoundTrips(Interface* (*get)(), void (*set)(Interface*))
{
    alignas(16) static char standIns[2][64];
    Interface* const first = reinterpret_cast<Interface*>(standIns[0]);
    Interface* const second = reinterpret_cast<Interface*>(standIns[1]);
    Interface* const before = get();
    set(first);
    bool ok = get() == first;
    set(second); // replaces, destroys nothing
    ok = ok && get() == second;
    set(nullptr);
    ok = ok && get() == nullptr;
    set(before);
    return ok;
}
} // namespace

UNIT_TEST_SUITE(ModuleInterfaces)
{
    // No module installs itself in this build, so every slot reads null;
    // each stores, replaces and clears its pointer.
    TEST(Slots_AreNullWithoutTheirModule_AndHoldWhatIsSet)
    {
#define KAVEX_CHECK_SLOT(Getter, Setter) \
    CHECK(Getter() == nullptr);          \
    CHECK(ModuleSlotRoundTrips(&Getter, &Setter));
        KAVEX_CHECK_SLOT(GetIAnimation, SetIAnimation)
        KAVEX_CHECK_SLOT(GetIAnimationStateNetworkProvider, SetIAnimationStateNetworkProvider)
        KAVEX_CHECK_SLOT(GetIApplication, SetIApplication)
        KAVEX_CHECK_SLOT(GetIAudio, SetIAudio)
        KAVEX_CHECK_SLOT(GetICaptureScreenshot, SetICaptureScreenshot)
        KAVEX_CHECK_SLOT(GetICloth, SetICloth)
        KAVEX_CHECK_SLOT(GetIClusterRenderer, SetIClusterRenderer)
        KAVEX_CHECK_SLOT(GetIEnlighten, SetIEnlighten)
        KAVEX_CHECK_SLOT(GetIIMGUI, SetIIMGUI)
        KAVEX_CHECK_SLOT(GetINetwork, SetINetwork)
        KAVEX_CHECK_SLOT(GetIParticleSystem, SetIParticleSystem)
        KAVEX_CHECK_SLOT(GetIPhysics, SetIPhysics)
        KAVEX_CHECK_SLOT(GetIPhysics2D, SetIPhysics2D)
        KAVEX_CHECK_SLOT(GetRaycastInterface, SetRaycastInterface)
        KAVEX_CHECK_SLOT(GetITerrainManager, SetITerrainManager)
        KAVEX_CHECK_SLOT(GetITerrainPhysics, SetITerrainPhysics)
        KAVEX_CHECK_SLOT(TextRendering::GetITextRendering, TextRendering::SetITextRendering)
        KAVEX_CHECK_SLOT(GetIUISystem, SetIUISystem)
        KAVEX_CHECK_SLOT(GetIUmbra, SetIUmbra)
        KAVEX_CHECK_SLOT(GetIVRDevice, SetIVRDevice)
        KAVEX_CHECK_SLOT(GetIVehicles, SetIVehicles)
        KAVEX_CHECK_SLOT(GetIVideo, SetIVideo)
#undef KAVEX_CHECK_SLOT
    }

    TEST(IntersectAny_CountZero_ReadsNoBox)
    {
        QueryLanes lanes(0.0f, 0.0f, 0.0f, 0.0f);
        CHECK(!IRaycast::IntersectAny(lanes.centers, lanes.halfSizes, nullptr, 0));
    }

    // One box at the origin with extent 1 and query lanes of half size 1:
    // lanes overlap when |x| <= 2 on x (y and z are inside).
    TEST(IntersectAny_OverlapRule)
    {
        const float touching = 2.0f;
        const float beyond = std::nextafter(2.0f, 3.0f);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case
        {
            const char* name;
            float x[4];
            bool expected;
        };
        const Case cases[] = {
            {"AllInside", {0.0f, 0.5f, -1.0f, 1.5f}, true},
            {"TouchingCounts", {beyond, beyond, beyond, touching}, true},
            {"TouchingFromBelow", {-touching, beyond, beyond, beyond}, true},
            {"AllJustBeyond", {beyond, -beyond, beyond, -beyond}, false},
            {"OneLaneOfFourSuffices", {10.0f, -10.0f, 0.25f, 10.0f}, true},
            {"NaNNeverOverlaps", {nan, nan, nan, nan}, false},
            {"NaNBesideAnOverlap", {nan, 0.0f, nan, nan}, true},
        };
        const AABB box(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        for (const Case& c : cases)
        {
            QueryLanes lanes(c.x[0], c.x[1], c.x[2], c.x[3]);
            if (IRaycast::IntersectAny(lanes.centers, lanes.halfSizes, &box, 1) != c.expected)
                CHECK_EQUAL("", c.name); // names the failing row
        }
    }

    TEST(IntersectAny_EveryAxisMustOverlap_AndAnyBoxOfTheList)
    {
        QueryLanes lanes(0.0f, 0.0f, 0.0f, 0.0f, 0.5f);
        // Overlapping on x and y, apart on z.
        const AABB apartOnZ(Vector3f(0.0f, 0.0f, 3.0f), Vector3f(1.0f, 1.0f, 1.0f));
        CHECK(!IRaycast::IntersectAny(lanes.centers, lanes.halfSizes, &apartOnZ, 1));
        const AABB boxes[] = {apartOnZ, AABB(Vector3f(0.0f, 9.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)),
                              AABB(Vector3f(0.0f, 0.0f, 1.4f), Vector3f(1.0f, 1.0f, 1.0f))};
        CHECK(!IRaycast::IntersectAny(lanes.centers, lanes.halfSizes, boxes, 2));
        CHECK(IRaycast::IntersectAny(lanes.centers, lanes.halfSizes, boxes, 3));
    }

    // The walk ends at the first hit: with a count beyond the one box
    // allocated, a read past it would be caught by the address sanitizer.
    TEST(IntersectAny_StopsAtTheFirstOverlappingBox)
    {
        QueryLanes lanes(0.0f, 0.0f, 0.0f, 0.0f);
        AABB* one = static_cast<AABB*>(KAVEX_MALLOC(kMemTest, sizeof(AABB)));
        *one = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        CHECK(IRaycast::IntersectAny(lanes.centers, lanes.halfSizes, one, 2));
        KAVEX_FREE(kMemTest, one);
    }

    TEST(BatchedOverlap_QueryFive_IsBlockOneLaneOne)
    {
        BatchedOverlapsArray blocks(kMemTest);
        blocks.resize_initialized(2, BatchedOverlaps());
        for (int block = 0; block < 2; ++block)
            for (int column = 0; column < BatchedOverlaps::kValueColumns; ++column)
                for (int lane = 0; lane < BatchedOverlaps::kLanes; ++lane)
                    blocks[block].values[column][lane] = static_cast<float>(block * 100 + column * 10 + lane);
        blocks[1].result[1] = 7;
        const BatchedOverlap query(blocks, 5);
        for (int column = 0; column < BatchedOverlaps::kValueColumns; ++column)
            CHECK_EQUAL(static_cast<float>(100 + column * 10 + 1), query.values[column]);
        CHECK(query.result);
        CHECK(!BatchedOverlap(blocks, 4).result);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(blocks.data()) % 16);
    }

    // The messages of the modules' callbacks: their options are part of how
    // scripts receive them. Parameter types are compared by identity.
    PARAMETRIC_TEST_SOURCE(ModuleMessages_HaveTheirOptionsAndParameters,
                           (const MessageIdentifier*, const char*, int, const Kavex::Type*))
    {
        testCase.WithName("OnAnimatorMove").WithValues(&kAnimatorMove, "OnAnimatorMove", 13, nullptr);
        testCase.WithName("OnAnimatorMoveBuiltin")
            .WithValues(&kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 0, TypeOf<RootMotionData>());
        testCase.WithName("OnAnimatorIK").WithValues(&kAnimatorIK, "OnAnimatorIK", 13, TypeOf<int>());
        testCase.WithName("OnParticleCollision")
            .WithValues(&kParticleCollisionEvent, "OnParticleCollision", 1, TypeOf<GameObject>());
        testCase.WithName("OnParticleTrigger").WithValues(&kParticleTriggerEvent, "OnParticleTrigger", 1, nullptr);
        testCase.WithName("OnTriggerEnter").WithValues(&kEnterTrigger, "OnTriggerEnter", 1, TypeOf<Collider>());
        testCase.WithName("OnTriggerExit").WithValues(&kExitTrigger, "OnTriggerExit", 1, TypeOf<Collider>());
        testCase.WithName("OnTriggerStay").WithValues(&kStayTrigger, "OnTriggerStay", 9, TypeOf<Collider>());
        testCase.WithName("OnCollisionEnter").WithValues(&kEnterContact, "OnCollisionEnter", 9, TypeOf<Collision>());
        testCase.WithName("OnCollisionExit").WithValues(&kExitContact, "OnCollisionExit", 9, TypeOf<Collision>());
        testCase.WithName("OnCollisionStay").WithValues(&kStayContact, "OnCollisionStay", 9, TypeOf<Collision>());
        testCase.WithName("OnJointBreak").WithValues(&kJointBreak, "OnJointBreak", 1, TypeOf<float>());
        testCase.WithName("OnDidVelocityChange")
            .WithValues(&kDidVelocityChange, "OnDidVelocityChange", 12, TypeOf<Vector3f>());
    }
    PARAMETRIC_TEST(ModuleMessages_HaveTheirOptionsAndParameters,
                    (const MessageIdentifier* message, const char* name, int options, const Kavex::Type* parameterType))
    {
        CHECK_EQUAL(name, core::string(message->messageName));
        CHECK_EQUAL(options, message->options);
        CHECK(message->parameterType == parameterType);
    }
}
