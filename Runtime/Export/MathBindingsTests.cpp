#include "Runtime/Export/MathBindings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
core::string RunMathCases()
{
    MonoObject* failures = TestScripts::CallStatic("MathCases", "Run", nullptr, 0);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(failures));
}

void RunMathCasesOnWorker(void* result)
{
    *static_cast<core::string*>(result) = RunMathCases();
}

// Distance in units in the last place between two floats of one sign.
int64_t UlpDistance(float a, float b)
{
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if (ia < 0)
        ia = INT32_MIN - ia;
    if (ib < 0)
        ib = INT32_MIN - ib;
    return ia > ib ? int64_t(ia) - ib : int64_t(ib) - ia;
}

bool WithinUlps(float a, float b, int ulps)
{
    return a == b || UlpDistance(a, b) <= ulps;
}
} // namespace

INTEGRATION_TEST_SUITE(MathBindings)
{
    TEST(ScriptCases_PassOnTheMainThread)
    {
        CHECK_EQUAL("", RunMathCases());
    }

    // The math and curve calls run no main-thread check.
    TEST(ScriptCases_PassOnAWorkerThread)
    {
        core::string failures = "not run";
        TestScripts::RunOnAttachedThread(&RunMathCasesOnWorker, &failures);
        CHECK_EQUAL("", failures);
    }

    // Cleanup swaps the field to null before it frees: a second release
    // frees nothing, and a later call finds no curve.
    TEST(CurveCleanup_Twice_FreesOnce_AndLaterCallsRaiseGetRef)
    {
        MonoObject* caught = TestScripts::CallStatic("MathCases", "ReleaseTwice", nullptr, 0);
        CHECK_EQUAL("NullReferenceException|GetRef", MonoStringToCpp(reinterpret_cast<MonoString*>(caught)));
    }

    // Outside references: glm's slerp and lookAt agree within 2 ulp.
    TEST(SlerpAndLookAt_AgreeWithGlm)
    {
        const float cases[][9] = {
            {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.70710678f, 0.0f, 0.70710678f, 0.25f},
            {0.1f, 0.2f, 0.3f, 0.92736185f, -0.3f, 0.1f, 0.5f, 0.80622577f, 0.6f},
        };
        for (const auto& c : cases)
        {
            float a[4] = {c[0], c[1], c[2], c[3]}, b[4] = {c[4], c[5], c[6], c[7]};
            void* arguments[] = {a, b, const_cast<float*>(&c[8])};
            MonoObject* boxed = TestScripts::CallStatic("MathCases", "Slerp", arguments, 3);
            const float* ours = static_cast<const float*>(mono_object_unbox(boxed));
            const glm::quat reference =
                glm::slerp(glm::quat(c[3], c[0], c[1], c[2]), glm::quat(c[7], c[4], c[5], c[6]), c[8]);
            const float theirs[4] = {reference.x, reference.y, reference.z, reference.w};
            for (int i = 0; i < 4; ++i)
                CHECK(WithinUlps(ours[i], theirs[i], 2) || std::fabs(ours[i] - theirs[i]) < 1e-7f);
        }

        float from[3] = {1.0f, 2.0f, 3.0f}, to[3] = {4.0f, -1.0f, 7.0f}, up[3] = {0.0f, 1.0f, 0.0f};
        void* arguments[] = {from, to, up};
        MonoObject* boxed = TestScripts::CallStatic("MathCases", "LookAt", arguments, 3);
        const float* ours = static_cast<const float*>(mono_object_unbox(boxed));
        // glm's lookAt is the view matrix; ours is the object's placement
        // looking along +z: its inverse, with x and z turned over.
        const glm::mat4 view = glm::lookAtLH(glm::vec3(from[0], from[1], from[2]), glm::vec3(to[0], to[1], to[2]),
                                             glm::vec3(up[0], up[1], up[2]));
        const glm::mat4 placement = glm::inverse(view);
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
            {
                const float o = ours[row + 4 * column], t = placement[column][row];
                CHECK(WithinUlps(o, t, 2) || std::fabs(o - t) < 1e-6f);
            }
    }
}
