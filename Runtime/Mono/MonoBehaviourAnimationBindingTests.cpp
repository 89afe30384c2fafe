#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct ScriptBindingFixture : GameObjectFixture
{
    MonoBehaviourPropertyBinding binding;
    GameObject& gameObject = NewGameObjectWithTransform("scripted");
    MonoBehaviour& script = AddNew<MonoBehaviour>(gameObject);

    KavexEngine::Animation::BoundCurve BoundTo(Object* target)
    {
        KavexEngine::Animation::BoundCurve bound;
        bound.targetObject = target;
        bound.customBinding = &binding;
        return bound;
    }
};
} // namespace

UNIT_TEST_SUITE(MonoBehaviourAnimationBinding)
{
    TEST_FIXTURE(ScriptBindingFixture, GenerateBinding_OnlyTheEnabledFlagAsAFloatCurve_LeavingTheBindingAlone)
    {
        struct
        {
            const char* attribute;
            bool isPPtrCurve;
            bool binds;
        } cases[] = {
            {"m_Enabled", false, true},    {"m_Enabled", true, false}, {"m_enabled", false, false},
            {"m_Enabled.x", false, false}, {"enabled", false, false},  {"", false, false},
        };
        for (const auto& c : cases)
        {
            KavexEngine::Animation::GenericBinding generic;
            generic.attribute = 7;
            generic.path = 9;
            generic.customType = 3;
            CHECK_EQUAL(c.binds, binding.GenerateBinding(core::string(c.attribute), c.isPPtrCurve, generic));
            CHECK_EQUAL(7u, generic.attribute);
            CHECK_EQUAL(9u, generic.path);
            CHECK_EQUAL(3, generic.customType);
        }
    }

    TEST_FIXTURE(ScriptBindingFixture, BindValue_AnswersTheBoolType_LeavingTheCurveAlone)
    {
        KavexEngine::Animation::GenericBinding generic;
        KavexEngine::Animation::BoundCurve bound = BoundTo(&script);
        bound.bindType = 5;
        CHECK(binding.BindValue(script, generic, bound) == TypeOf<bool>());
        CHECK(bound.targetObject == &script);
        CHECK_EQUAL(5u, bound.bindType);
    }

    TEST_FIXTURE(ScriptBindingFixture, FloatValues_ReadAndWriteTheEnabledFlag)
    {
        const IAnimationBinding& animation = binding;
        struct
        {
            float value;
            bool enabled;
        } cases[] = {
            {0.0f, false},    {0.001f, false}, {-0.001f, false}, {0.0011f, true},
            {-0.0011f, true}, {1.0f, true},    {-1.0f, true},
        };
        for (const auto& c : cases)
        {
            // Start from the opposite state, so that every write shows.
            script.SetEnabled(!c.enabled);
            animation.SetFloatValue(BoundTo(&script), c.value);
            CHECK_EQUAL(c.enabled, script.GetEnabled());
            CHECK_EQUAL(c.enabled ? 1.0f : 0.0f, animation.GetFloatValue(BoundTo(&script)));
        }
    }

    TEST_FIXTURE(ScriptBindingFixture, WithoutATargetBehaviour_NothingIsReadOrWritten)
    {
        CHECK_EQUAL(0.0f, binding.GetFloatValue(BoundTo(nullptr)));
        binding.SetFloatValue(BoundTo(nullptr), 1.0f);
        // A target of another class is not a behaviour of a script.
        binding.SetFloatValue(BoundTo(gameObject.QueryComponentByType(TypeOf<Transform>())), 1.0f);
        CHECK_EQUAL(0.0f, binding.GetFloatValue(BoundTo(gameObject.QueryComponentByType(TypeOf<Transform>()))));
        CHECK_EQUAL(0, binding.GetPPtrValue(BoundTo(&script)));
        binding.SetPPtrValue(BoundTo(&script), 1234);
        CHECK(script.GetEnabled());
    }

    TEST_FIXTURE(ScriptBindingFixture, Cache_BindsTheScriptOfTheGameObjectThroughItsCustomType)
    {
        KavexEngine::Animation::GenericAnimationBindingCache cache;
        cache.RegisterIAnimationBinding(TypeOf<MonoBehaviour>(), kMonoBehaviourCustomBindingType, &binding);

        KavexEngine::Animation::GenericBinding generic;
        CHECK(binding.GenerateBinding(core::string("m_Enabled"), false, generic));
        generic.customType = kMonoBehaviourCustomBindingType;
        KavexEngine::Animation::BoundCurve bound;
        CHECK(cache.BindCustom(generic, gameObject, bound) == TypeOf<bool>());
        CHECK(bound.targetObject == &script);
        CHECK(bound.customBinding == &binding);

        bound.customBinding->SetFloatValue(bound, 0.0f);
        CHECK(!script.GetEnabled());
        CHECK_EQUAL(0.0f, bound.customBinding->GetFloatValue(bound));
        bound.customBinding->SetFloatValue(bound, 1.0f);
        CHECK(script.GetEnabled());
        CHECK_EQUAL(1.0f, bound.customBinding->GetFloatValue(bound));

        // A game object without a script has no target for it.
        KavexEngine::Animation::BoundCurve none;
        CHECK(cache.BindCustom(generic, NewGameObjectWithTransform("plain"), none) == nullptr);
        CHECK(none.targetObject == nullptr);
    }

    TEST(Install_OnlyWithTheAnimationModule)
    {
        KavexEngine::Animation::GenericAnimationBindingCache& cache =
            KavexEngine::Animation::GenericAnimationBindingCache::Get();
        IAnimation* const previous = GetIAnimation();
        SetIAnimation(nullptr);
        InitializeMonoBehaviourAnimationBindingInterface();
        CHECK(GetMonoBehaviourAnimationBinding() == nullptr);
        CHECK(cache.GetCustomBinding(kMonoBehaviourCustomBindingType) == nullptr);

        IAnimation module;
        SetIAnimation(&module);
        InitializeMonoBehaviourAnimationBindingInterface();
        MonoBehaviourPropertyBinding* installed = GetMonoBehaviourAnimationBinding();
        CHECK(installed != nullptr);
        CHECK(cache.GetCustomBinding(kMonoBehaviourCustomBindingType) == installed);

        CleanupMonoBehaviourAnimationBindingInterface();
        CHECK(GetMonoBehaviourAnimationBinding() == nullptr);
        CleanupMonoBehaviourAnimationBindingInterface();
        // Nothing else in the player registers bindings (the animation
        // module is not installed), so the test leaves the cache empty again.
        cache.Clear();
        SetIAnimation(previous);
    }
}
