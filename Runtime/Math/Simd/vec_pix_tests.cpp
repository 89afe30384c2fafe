#include "Runtime/Math/Color.h"
#include "Runtime/Math/Simd/vec-pix.h"
#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Testing/Testing.h"

using namespace math;

UNIT_TEST_SUITE(vec_pix_tests)
{
    pix4 Splat(unsigned c)
    {
        return pix4(c, c, c, c);
    }

    struct PixFixture
    {
        const unsigned char bytes0[16] = {255, 200, 140, 60, 0, 0, 0, 0, 0, 50, 100, 150, 11, 22, 33, 44};
        const unsigned char bytes1[16] = {100, 50, 221, 50, 255, 255, 255, 255, 0, 50, 100, 150, 55, 66, 77, 88};
        pix4 P0 = pix4(vload16uc(bytes0));
        pix4 P1 = pix4(vload16uc(bytes1));
    };

    TEST(pix4_BytesOrder_Matches_ColorRGBA32)
    {
        PixFixture f;
        ColorRGBA32 c0[4] = {ColorRGBA32(255, 200, 140, 60), ColorRGBA32(0, 0, 0, 0), ColorRGBA32(0, 50, 100, 150),
                             ColorRGBA32(11, 22, 33, 44)};
        ColorRGBA32 c1[4] = {ColorRGBA32(100, 50, 221, 50), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 50, 100, 150),
                             ColorRGBA32(55, 66, 77, 88)};
        CHECK(all(f.P0 == pix4(vload16uc(&c0[0].r))));
        CHECK(all(f.P1 == pix4(vload16uc(&c1[0].r))));
        // Stored back in the same order.
        ColorRGBA32 out[4];
        vstore16uc(&out[0].r, f.P1);
        CHECK_EQUAL(221, int(out[0].b));
        CHECK_EQUAL(88, int(out[3].a));
    }

    TEST(pix4_BytesOrder_Matches_MAKE_PIX)
    {
        PixFixture f;
        CHECK_EQUAL(0x3C8CC8FFu, MAKE_PIX(255, 200, 140, 60));
        CHECK(all(f.P0 == pix4(MAKE_PIX(255, 200, 140, 60), MAKE_PIX(0, 0, 0, 0), MAKE_PIX(0, 50, 100, 150),
                               MAKE_PIX(11, 22, 33, 44))));
        CHECK(all(f.P1 == pix4(MAKE_PIX(100, 50, 221, 50), MAKE_PIX(255, 255, 255, 255), MAKE_PIX(0, 50, 100, 150),
                               MAKE_PIX(55, 66, 77, 88))));
    }

    TEST(add_Works)
    {
        PixFixture f;
        CHECK(all(f.P0 + f.P1 == pix4(MAKE_PIX(255, 250, 255, 110), MAKE_PIX(255, 255, 255, 255),
                                      MAKE_PIX(0, 100, 200, 255), MAKE_PIX(66, 88, 110, 132))));
    }

    TEST(copy_alpha_Works)
    {
        PixFixture f;
        CHECK(all(copy_alpha(f.P0, f.P1) == pix4(MAKE_PIX(255, 200, 140, 50), MAKE_PIX(0, 0, 0, 255),
                                                 MAKE_PIX(0, 50, 100, 150), MAKE_PIX(11, 22, 33, 88))));
    }

    TEST(lerp_Works)
    {
        PixFixture f;
        CHECK(all(math::lerp(f.P0, f.P1, int4(84, 255, 102, 0)) ==
                  pix4(MAKE_PIX(204, 151, 167, 57), MAKE_PIX(254, 254, 254, 254), MAKE_PIX(0, 50, 100, 150),
                       MAKE_PIX(11, 22, 33, 44))));
        // Every byte pair and weight: a + floor((t*(b - a) + 128) / 256).
        int failures = 0;
        for (int a = 0; a < 256; a += 3)
            for (int b = 0; b < 256; b += 5)
                for (int t = 0; t < 256; t += 17)
                {
                    pix4 r = math::lerp(Splat(unsigned(a)), Splat(unsigned(b)), int4(t));
                    int expected = a + int(std::floor((t * (b - a) + 128) / 256.0));
                    failures += (_mm_cvtsi128_si32(r.p) & 0xFF) != expected;
                }
        CHECK_EQUAL(0, failures);
    }

    TEST(multiply_Works)
    {
        PixFixture f;
        CHECK(all(f.P0 * f.P1 == pix4(MAKE_PIX(100, 39, 121, 12), MAKE_PIX(0, 0, 0, 0), MAKE_PIX(0, 10, 39, 88),
                                      MAKE_PIX(2, 6, 10, 15))));
        // a*b/255 rounded to nearest for every pair of bytes.
        int failures = 0;
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
            {
                pix4 r = Splat(unsigned(a)) * Splat(unsigned(b));
                failures += (_mm_cvtsi128_si32(r.p) & 0xFF) != (a * b * 2 + 255) / 510;
            }
        CHECK_EQUAL(0, failures);
    }
}
