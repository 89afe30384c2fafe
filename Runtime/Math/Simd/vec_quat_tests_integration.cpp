#include "Runtime/Math/EulerRotation.h"
#include "Runtime/Math/Simd/vec-euler.h"
#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Testing/ParametricTest.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"

using namespace math;
using namespace math::test;

INTEGRATION_TEST_SUITE(vec_quat_tests_integration)
{
    enum
    {
        kAngleSteps = 13,
        kScaleSteps = 20
    };

    // Euler triples in radians: every axis from -pi to pi in steps of 30
    // degrees, the gimbal-lock angles included, each triple scaled by 20
    // factors from 0.99 to 1.009. Every value is formed in single precision.
    struct Fixture
    {
        float3_storage angles[kAngleSteps][kAngleSteps][kAngleSteps][kScaleSteps];

        Fixture()
        {
            const float step = bits(0x3F060A92u);       // pi / 6
            const float start = bits(0xC0490FDBu);      // -pi
            const float scaleStep = bits(0x3A83126Fu);  // 0.001
            const float scaleStart = bits(0x3F7D70A4u); // 0.99
            for (int i = 0; i < kAngleSteps; ++i)
                for (int j = 0; j < kAngleSteps; ++j)
                    for (int k = 0; k < kAngleSteps; ++k)
                        for (int m = 0; m < kScaleSteps; ++m)
                        {
                            float3 e(float(i) * step + start, float(j) * step + start, float(k) * step + start);
                            float scale = float(m) * scaleStep + scaleStart;
                            angles[i][j][k][m] = float3_storage(float3(scale) * e);
                        }
        }

        template<typename Measure>
        float LargestError(Measure measure)
        {
            float largest = 0.0f;
            for (int i = 0; i < kAngleSteps; ++i)
                for (int j = 0; j < kAngleSteps; ++j)
                    for (int k = 0; k < kAngleSteps; ++k)
                        for (int m = 0; m < kScaleSteps; ++m)
                        {
                            float error = measure(float3(angles[i][j][k][m]));
                            // A NaN error replaces the largest one and fails below.
                            largest = largest > error ? largest : error;
                        }
            return largest;
        }
    };

    static void AllRotationOrders(Testing::TestCaseEmitter<RotationOrder> & testCase)
    {
        testCase.WithName("XYZ").WithValues(kRotationOrderXYZ);
        testCase.WithName("XZY").WithValues(kRotationOrderXZY);
        testCase.WithName("YZX").WithValues(kRotationOrderYZX);
        testCase.WithName("YXZ").WithValues(kRotationOrderYXZ);
        testCase.WithName("ZXY").WithValues(kRotationOrderZXY);
        testCase.WithName("ZYX").WithValues(kRotationOrderZYX);
    }

    // The angle of the rotation that takes p to q; blind to the sign of q.
    float RotationError(const float4& p, const float4& q)
    {
        float4 n = normalize(quatMul(quatConj(p), q));
        return 2.0f * float(asin(length(float3(n.p))));
    }

    // The single-axis rotations chained by quaternion products in the given
    // order, from the same sine and cosine of the half angles.
    float4 ChainedAxisRotations(const float3& euler, RotationOrder order)
    {
        float3 s, c;
        sincos(euler * float3(0.5f), s, c);
        const float4 qx(s.x, 0.0f, 0.0f, c.x), qy(0.0f, s.y, 0.0f, c.y), qz(0.0f, 0.0f, s.z, c.z);
        switch (order)
        {
            case kRotationOrderXYZ:
                return quatMul(quatMul(qz, qy), qx);
            case kRotationOrderXZY:
                return quatMul(quatMul(qy, qz), qx);
            case kRotationOrderYZX:
                return quatMul(quatMul(qx, qz), qy);
            case kRotationOrderYXZ:
                return quatMul(quatMul(qz, qx), qy);
            case kRotationOrderZXY:
                return quatMul(quatMul(qy, qx), qz);
            case kRotationOrderZYX:
                return quatMul(quatMul(qx, qy), qz);
        }
        return float4(kNaN);
    }

    // A tolerance that the largest error over the grid stays far below lets
    // a real loss of accuracy through.
    void CheckToleranceIsTight(float largest, float tolerance)
    {
        if (!(largest >= tolerance * 0.1f))
        {
            core::string message = Format(
                "The maximum error witnessed in this test (%e) was less than 10%% of the epsilon value (%e), which "
                "means the test is too forgiving. The epsilon value should be tightened.",
                double(largest), double(tolerance));
            CHECK_MSG(false, message.c_str());
        }
    }

    PARAMETRIC_TEST_SOURCE(eulerToQuat_GivesSameResultAs_EquivalentQuatMultiply, (RotationOrder))
    {
        AllRotationOrders(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(Fixture, eulerToQuat_GivesSameResultAs_EquivalentQuatMultiply, (RotationOrder order))
    {
        const float tolerance = bits(0x34D6BF95u); // 4e-7
        float largest = LargestError(
            [&](const float3& e)
            {
                float error = RotationError(ChainedAxisRotations(e, order), eulerToQuat(e, order));
                CHECK_CLOSE(0.0f, error, tolerance);
                return error;
            });
        CheckToleranceIsTight(largest, tolerance);

        // The grid runs from -pi * 0.99 to pi * 1.009 and passes exactly
        // through no rotation.
        CHECK(sameBits(float3(angles[0][0][0][0]), float3(-3.1101768f)));
        CHECK(sameBits(float3(angles[12][12][12][19]), float3(3.1698673f)));
        for (int m = 0; m < kScaleSteps; ++m)
            CHECK(all(float3(angles[6][6][6][m]) == float3(0.0f)));

        // The sign rows hold exactly +1 and -1, in the signs of the product.
        for (int row = 0; row < 2; ++row)
            CHECK(all((as_int4(kRotationOrderLUT[order][row]) & int4(0x7FFFFFFF)) == int4(0x3F800000)));

        // No rotation is exactly the identity (zero lanes may be -0), and so
        // is a quaternion built from the unit vectors of one half angle.
        CHECK(all(eulerToQuat(float3(0.0f), order) == float4(0.0f, 0.0f, 0.0f, 1.0f)));
        if (order == kRotationOrderXYZ)
            CHECK(all(eulerToQuat(float3(bits(0x40490FDBu), 0.0f, 0.0f), order) == float4(1.0f, 0.0f, 0.0f, 0.0f)));

        // An order outside the six values reads as ZXY instead of indexing
        // past the sign table.
        const float3 e(0.3f, -1.1f, 2.0f);
        const float4 zxy = eulerToQuat(e, kRotationOrderZXY);
        CHECK(sameBits(zxy, eulerToQuat(e, RotationOrder(6))));
        CHECK(sameBits(zxy, eulerToQuat(e, RotationOrder(7))));

        // A NaN angle spreads into every lane that uses it.
        float4 q = eulerToQuat(float3(kNaN, 0.0f, 0.0f), order);
        CHECK(isNaN(q.x) && isNaN(q.w));
    }

    PARAMETRIC_TEST_SOURCE(quatToEuler_GivesResultThatConvertsToConsistentQuat, (RotationOrder))
    {
        AllRotationOrders(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(Fixture, quatToEuler_GivesResultThatConvertsToConsistentQuat, (RotationOrder order))
    {
        const float tolerance = bits(0x3B9374BCu); // 0.0045
        float largest = LargestError(
            [&](const float3& e)
            {
                const float4 q = ChainedAxisRotations(e, kRotationOrderZXY);
                float error = RotationError(q, ChainedAxisRotations(quatToEuler(q, order), order));
                CHECK_CLOSE(0.0f, error, tolerance);
                return error;
            });
        CheckToleranceIsTight(largest, tolerance);
    }

    PARAMETRIC_TEST_SOURCE(eulerToQuat_GivesSameResultAs_LegacyNonSIMDMethod, (RotationOrder))
    {
        AllRotationOrders(testCase);
    }
    PARAMETRIC_TEST_FIXTURE(Fixture, eulerToQuat_GivesSameResultAs_LegacyNonSIMDMethod, (RotationOrder order))
    {
        const float tolerance = bits(0x358637BDu); // 1e-6
        float largest = LargestError(
            [&](const float3& e)
            {
                const Quaternionf scalar = EulerToQuaternion(Vector3f(e.x, e.y, e.z), order);
                const float4 legacy = normalize(float4(scalar.x, scalar.y, scalar.z, scalar.w));
                float error = RotationError(legacy, normalize(eulerToQuat(e, order)));
                CHECK_CLOSE(0.0f, error, tolerance);
                return error;
            });
        CheckToleranceIsTight(largest, tolerance);
    }
}
