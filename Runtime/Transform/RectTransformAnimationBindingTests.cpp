#include "Runtime/Transform/RectTransformAnimationBinding.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformTestReceiver.h"

namespace
{
// zlib.crc32("m_LocalPosition.z")
const uint32_t kLocalPositionZHash = 0x79354c53;

struct RectBindingFixture : TransformReceiverTreeFixture
{
    RectTransformPropertyBinding binding;
    UI::RectTransform& rect = MakeTransform<UI::RectTransform>("R", nullptr, true);

    KavexEngine::Animation::BoundCurve BoundTo(Object* target)
    {
        KavexEngine::Animation::BoundCurve bound;
        bound.targetObject = target;
        bound.customBinding = &binding;
        return bound;
    }
};
} // namespace

UNIT_TEST_SUITE(RectTransformAnimationBinding)
{
    TEST_FIXTURE(RectBindingFixture, GenerateBinding_OnlyTheLocalZAsAFloatCurve)
    {
        CHECK_EQUAL(kLocalPositionZHash, GetRectTransformPropertyPathHash());
        struct
        {
            const char* attribute;
            bool isPPtrCurve;
            bool binds;
        } cases[] = {
            {"m_LocalPosition.z", false, true},   {"m_LocalPosition.z", true, false},
            {"m_LocalPosition.x", false, false},  {"m_AnchoredPosition.x", false, false},
            {"m_LocalPosition.zz", false, false}, {"", false, false},
        };
        for (const auto& c : cases)
        {
            KavexEngine::Animation::GenericBinding generic;
            generic.attribute = 7;
            generic.path = 9;
            CHECK_EQUAL(c.binds, binding.GenerateBinding(core::string(c.attribute), c.isPPtrCurve, generic));
            CHECK_EQUAL(c.binds ? kLocalPositionZHash : 7u, generic.attribute);
            CHECK_EQUAL(9u, generic.path);
        }
    }

    TEST_FIXTURE(RectBindingFixture, BindValue_GivesTheFloatTypeForThePathHashOnly)
    {
        KavexEngine::Animation::GenericBinding generic;
        KavexEngine::Animation::BoundCurve bound = BoundTo(&rect);
        generic.attribute = kLocalPositionZHash;
        CHECK(binding.BindValue(rect, generic, bound) == TypeOf<float>());
        generic.attribute = kLocalPositionZHash + 1;
        CHECK(binding.BindValue(rect, generic, bound) == nullptr);
    }

    TEST_FIXTURE(RectBindingFixture, SetFloatValue_StoresANewZAndAwakensTheTarget)
    {
        rect.SetLocalPositionWithoutNotification(Vector3f(0.0f, 0.0f, 2.0f));
        rect.GetRect();
        // A field changed without layout: only an awakening shows it.
        rect.SetAnchoredPositionWithoutNotification(Vector2f(5.0f, 0.0f));
        TakeEvents();

        binding.SetFloatValue(BoundTo(&rect), 2.0f);
        CHECK_EQUAL(0.0f, rect.GetLocalPosition().x);
        CHECK_EQUAL("", TakeEvents());

        binding.SetFloatValue(BoundTo(&rect), 3.5f);
        CHECK_EQUAL(3.5f, rect.GetLocalPosition().z);
        CHECK_EQUAL(3.5f, binding.GetFloatValue(BoundTo(&rect)));
        CHECK_EQUAL(5.0f, rect.GetLocalPosition().x);
        CHECK_EQUAL("R:OnTransformChanged(0x101)", TakeEvents());
    }

    TEST_FIXTURE(RectBindingFixture, SetFloatValue_IgnoresMissingAndForeignTargets)
    {
        Transform& plain = MakeTransform("P");
        plain.SetLocalPositionWithoutNotification(Vector3f(0.0f, 0.0f, 1.0f));
        binding.SetFloatValue(BoundTo(&plain), 4.0f);
        CHECK_EQUAL(1.0f, plain.GetLocalPosition().z);
        binding.SetFloatValue(BoundTo(nullptr), 4.0f);
        CHECK_EQUAL(0.0f, binding.GetFloatValue(BoundTo(nullptr)));
        CHECK_EQUAL(0, binding.GetPPtrValue(BoundTo(&rect)));
    }

    TEST_FIXTURE(RectBindingFixture, Paths_AnswerOnlyForTheLocalZ)
    {
        CHECK_EQUAL("m_LocalPosition.z", binding.SerializedPropertyPathToCurveAttribute(rect, "m_LocalPosition.z"));
        CHECK_EQUAL("", binding.SerializedPropertyPathToCurveAttribute(rect, "m_LocalPosition.x"));
        CHECK_EQUAL("", binding.SerializedPropertyPathToCurveAttribute(rect, "m_Pivot.x"));
        CHECK_EQUAL("m_LocalPosition.z", binding.CurveAttributeToSerializedPath(BoundTo(&rect)));
    }

    TEST_FIXTURE(RectBindingFixture, Cache_BindsTheRectTransformOfTheGameObjectThroughItsCustomType)
    {
        KavexEngine::Animation::GenericAnimationBindingCache cache;
        cache.RegisterIAnimationBinding(TypeOf<UI::RectTransform>(), kRectTransformCustomBindingType, &binding);
        CHECK(cache.GetCustomBinding(kRectTransformCustomBindingType) == &binding);

        KavexEngine::Animation::GenericBinding generic;
        CHECK(binding.GenerateBinding(core::string(kRectTransformSerializedPropertyPath), false, generic));
        generic.customType = kRectTransformCustomBindingType;
        KavexEngine::Animation::BoundCurve bound;
        CHECK(cache.BindCustom(generic, *rect.GetGameObjectPtr(), bound) == TypeOf<float>());
        CHECK(bound.targetObject == &rect);
        CHECK(bound.customBinding == &binding);
        CHECK_EQUAL(uint32_t(kRectTransformCustomBindingType), bound.bindType);

        // A game object with a plain transform has no target for it.
        KavexEngine::Animation::BoundCurve none;
        CHECK(cache.BindCustom(generic, *MakeTransform("P").GetGameObjectPtr(), none) == nullptr);
        CHECK(none.targetObject == nullptr);

        CHECK_EQUAL("m_LocalPosition.z", cache.SerializedPropertyPathToCurveAttribute(rect, "m_LocalPosition.z"));
        CHECK_EQUAL("", cache.SerializedPropertyPathToCurveAttribute(MakeTransform("Q"), "m_LocalPosition.z"));
    }

    TEST(Install_OnlyWithTheAnimationModule)
    {
        KavexEngine::Animation::GenericAnimationBindingCache& cache =
            KavexEngine::Animation::GenericAnimationBindingCache::Get();
        IAnimation* const previous = GetIAnimation();
        SetIAnimation(nullptr);
        InitializeRectTransformAnimationBindingInterface();
        CHECK(GetRectTransformAnimationBinding() == nullptr);
        CHECK(cache.GetCustomBinding(kRectTransformCustomBindingType) == nullptr);

        IAnimation module;
        SetIAnimation(&module);
        InitializeRectTransformAnimationBindingInterface();
        RectTransformPropertyBinding* installed = GetRectTransformAnimationBinding();
        CHECK(installed != nullptr);
        CHECK(cache.GetCustomBinding(kRectTransformCustomBindingType) == installed);

        CleanupRectTransformAnimationBindingInterface();
        CHECK(GetRectTransformAnimationBinding() == nullptr);
        CleanupRectTransformAnimationBindingInterface();
        // The cache keeps what was registered; nothing else in the player
        // registers bindings, so the test leaves it empty again.
        cache.Clear();
        SetIAnimation(previous);
    }
}
