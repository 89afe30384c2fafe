#include "Runtime/Misc/GenericPropertyBinding.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/TransformTestReceiver.h"

namespace
{
// zlib.crc32 of the names.
const uint32_t kIntensityHash = 0x35929989;
const uint32_t kRangeHash = 0x1eb1ca29;
const uint32_t kEnabledHash = 0xc50bce51;
const int kPropertyBindingTestCustomType = 41;

// The properties live on the target: a transform's local position, x as the
// intensity, y as the range, z as the switch.
Transform& PropertyBindingTestTarget(void* target)
{
    return *static_cast<Transform*>(static_cast<Object*>(target));
}
float GetPropertyBindingTestX(void* target)
{
    return PropertyBindingTestTarget(target).GetLocalPosition().x;
}
void SetPropertyBindingTestX(void* target, float value)
{
    Vector3f position = PropertyBindingTestTarget(target).GetLocalPosition();
    position.x = value;
    PropertyBindingTestTarget(target).SetLocalPosition(position);
}
float GetPropertyBindingTestY(void* target)
{
    return PropertyBindingTestTarget(target).GetLocalPosition().y;
}
void SetPropertyBindingTestY(void* target, float value)
{
    Vector3f position = PropertyBindingTestTarget(target).GetLocalPosition();
    position.y = value;
    PropertyBindingTestTarget(target).SetLocalPosition(position);
}
float GetPropertyBindingTestZ(void* target)
{
    return PropertyBindingTestTarget(target).GetLocalPosition().z;
}
void SetPropertyBindingTestZ(void* target, float value)
{
    Vector3f position = PropertyBindingTestTarget(target).GetLocalPosition();
    position.z = value;
    PropertyBindingTestTarget(target).SetLocalPosition(position);
}

struct PropertyBindingFixture : TransformReceiverTreeFixture
{
    GenericPropertyBinding binding;
    Transform& target = MakeTransform("Lamp");

    PropertyBindingFixture()
    {
        binding.Register("m_Intensity", TypeOf<float>(), GetPropertyBindingTestX, SetPropertyBindingTestX);
        binding.Register("m_Range", TypeOf<float>(), GetPropertyBindingTestY, SetPropertyBindingTestY);
        binding.Register("m_Enabled", TypeOf<bool>(), GetPropertyBindingTestZ, SetPropertyBindingTestZ);
    }

    KavexEngine::Animation::BoundCurve BoundTo(uint32_t slot)
    {
        KavexEngine::Animation::BoundCurve bound;
        bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(slot));
        bound.targetObject = &target;
        return bound;
    }
};
} // namespace

UNIT_TEST_SUITE(GenericPropertyBinding)
{
    TEST_FIXTURE(PropertyBindingFixture, Register_SlotsFollowTheOrderAndHashTheNames)
    {
        CHECK_EQUAL(kIntensityHash, GenericPropertyBinding::HashPropertyName("m_Intensity"));
        CHECK_EQUAL(0u, GenericPropertyBinding::HashPropertyName(""));
        CHECK_EQUAL(3u, binding.GetPropertyCount());
        CHECK_EQUAL(0, binding.FindHashIndex(kIntensityHash));
        CHECK_EQUAL(1, binding.FindHashIndex(kRangeHash));
        CHECK_EQUAL(2, binding.FindHashIndex(kEnabledHash));
        CHECK_EQUAL(-1, binding.FindHashIndex(GenericPropertyBinding::HashPropertyName("m_SpotAngle")));
        CHECK_EQUAL(-1, binding.FindHashIndex(0));
    }

    TEST_FIXTURE(PropertyBindingFixture, GenerateBinding_SetsOnlyTheAttributeOfARegisteredFloatCurve)
    {
        struct
        {
            const char* attribute;
            bool isPPtrCurve;
            bool binds;
            uint32_t hash;
        } cases[] = {
            {"m_Range", false, true, kRangeHash},     {"m_Enabled", false, true, kEnabledHash},
            {"m_Range", true, false, 7},              {"m_SpotAngle", false, false, 7},
            {"", false, false, 7},                    {"m_Rang", false, false, 7},
        };
        for (const auto& c : cases)
        {
            KavexEngine::Animation::GenericBinding generic;
            generic.attribute = 7;
            generic.path = 9;
            generic.customType = 3;
            CHECK_EQUAL(c.binds, binding.GenerateBinding(core::string(c.attribute), c.isPPtrCurve, generic));
            CHECK_EQUAL(c.hash, generic.attribute);
            CHECK_EQUAL(9u, generic.path);
            CHECK_EQUAL(3, int(generic.customType));
        }
    }

    TEST_FIXTURE(PropertyBindingFixture, BindValue_WritesTheSlotAndGivesTheValueType)
    {
        struct
        {
            uint32_t attribute;
            bool isPPtrCurve;
            const Kavex::Type* type;
            uintptr_t slot;
        } cases[] = {
            {kIntensityHash, false, TypeOf<float>(), 0},
            {kRangeHash, false, TypeOf<float>(), 1},
            {kEnabledHash, false, TypeOf<bool>(), 2},
            {kRangeHash, true, nullptr, 99},
            {12345, false, nullptr, 99},
        };
        for (const auto& c : cases)
        {
            KavexEngine::Animation::GenericBinding generic;
            generic.attribute = c.attribute;
            generic.isPPtrCurve = c.isPPtrCurve;
            KavexEngine::Animation::BoundCurve bound = BoundTo(99);
            CHECK(binding.BindValue(target, generic, bound) == c.type);
            CHECK_EQUAL(c.slot, reinterpret_cast<uintptr_t>(bound.targetPtr));
            CHECK(bound.targetObject == &target);
        }
    }

    TEST_FIXTURE(PropertyBindingFixture, Values_TravelThroughTheSlotsFunctions)
    {
        binding.SetFloatValue(BoundTo(1), 12.5f);
        binding.SetFloatValue(BoundTo(2), 1.0f); // a switch, as a float
        CHECK_EQUAL(Vector3f(0.0f, 12.5f, 1.0f), target.GetLocalPosition());
        CHECK_EQUAL(12.5f, binding.GetFloatValue(BoundTo(1)));
        CHECK_EQUAL(0.0f, binding.GetFloatValue(BoundTo(0)));
        CHECK_EQUAL(0, binding.GetPPtrValue(BoundTo(1)));
        binding.SetPPtrValue(BoundTo(1), 77);
        CHECK_EQUAL(12.5f, binding.GetFloatValue(BoundTo(1)));
        // A curve that names no slot is neither read nor written.
        binding.SetFloatValue(BoundTo(3), 5.0f);
        CHECK_EQUAL(0.0f, binding.GetFloatValue(BoundTo(3)));
        CHECK_EQUAL(Vector3f(0.0f, 12.5f, 1.0f), target.GetLocalPosition());
    }

    TEST_FIXTURE(PropertyBindingFixture, Duplicates_TakeANewSlotAndLookupsFindTheFirst)
    {
        CHECK(binding.Register("m_Range", TypeOf<bool>(), GetPropertyBindingTestZ, SetPropertyBindingTestZ));
        CHECK_EQUAL(4u, binding.GetPropertyCount());
        CHECK_EQUAL(1, binding.FindHashIndex(kRangeHash));
        KavexEngine::Animation::GenericBinding generic;
        generic.attribute = kRangeHash;
        KavexEngine::Animation::BoundCurve bound = BoundTo(99);
        CHECK(binding.BindValue(target, generic, bound) == TypeOf<float>());
        CHECK_EQUAL(1u, uintptr_t(bound.targetPtr));
    }

    // Sixteen slots: the seventeenth registration would write past the table.
    TEST_FIXTURE(PropertyBindingFixture, Register_RefusesTheSeventeenthProperty)
    {
        const char* const names[] = {"p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11", "p12", "p13", "p14", "p15"};
        for (const char* name : names)
            CHECK(binding.Register(name, TypeOf<float>(), GetPropertyBindingTestX, SetPropertyBindingTestX));
        CHECK_EQUAL(16u, binding.GetPropertyCount());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "at most 16 properties");
        CHECK(!binding.Register("p16", TypeOf<float>(), GetPropertyBindingTestY, SetPropertyBindingTestY));
        CHECK_EQUAL(16u, binding.GetPropertyCount());
        CHECK_EQUAL(-1, binding.FindHashIndex(GenericPropertyBinding::HashPropertyName("p16")));
        CHECK_EQUAL(15, binding.FindHashIndex(GenericPropertyBinding::HashPropertyName("p15")));
        KavexEngine::Animation::GenericBinding generic;
        CHECK(!binding.GenerateBinding(core::string("p16"), false, generic));
    }

    TEST_FIXTURE(TransformReceiverTreeFixture, EmptyBinding_BindsNothing)
    {
        GenericPropertyBinding empty;
        Transform& target = MakeTransform("Empty");
        KavexEngine::Animation::GenericBinding generic;
        CHECK(!empty.GenerateBinding(core::string(""), false, generic));
        CHECK(!empty.GenerateBinding(core::string("m_Range"), false, generic));
        generic.attribute = 0;
        KavexEngine::Animation::BoundCurve bound;
        CHECK(empty.BindValue(target, generic, bound) == nullptr);
        CHECK(bound.targetPtr == nullptr);
    }

    // The animation system's route: the cache finds the component on the
    // game object and binds it through the binding of the custom type.
    TEST_FIXTURE(PropertyBindingFixture, Cache_BindsAndAnimatesTheComponentOfTheGameObject)
    {
        KavexEngine::Animation::GenericAnimationBindingCache cache;
        cache.RegisterIAnimationBinding(TypeOf<Transform>(), kPropertyBindingTestCustomType, &binding);
        KavexEngine::Animation::GenericBinding generic;
        CHECK(binding.GenerateBinding(core::string("m_Range"), false, generic));
        generic.customType = kPropertyBindingTestCustomType;
        KavexEngine::Animation::BoundCurve bound;
        CHECK(cache.BindCustom(generic, *target.GetGameObjectPtr(), bound) == TypeOf<float>());
        CHECK(bound.customBinding == &binding);
        CHECK(bound.targetObject == &target);
        bound.customBinding->SetFloatValue(bound, 3.0f);
        CHECK_EQUAL(3.0f, target.GetLocalPosition().y);
    }
}
