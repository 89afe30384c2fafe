#include "Runtime/Graphics/Image.h"

#include <cstring>
#include <vector>

#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(ImageRecords)
{
    TEST(ViewConstructor_KeepsPointerOnlyForAcceptedFormatsAndPositiveSizes)
    {
        uint8_t pixels[64] = {};
        struct Case
        {
            int width, height;
            TextureFormat format;
            bool keeps;
        };
        const Case cases[] = {
            {4, 4, kTexFormatRGBA32, true},   {4, 4, kTexFormatAlpha16, false}, {4, 4, kTexFormatIntensity8, false},
            {4, 4, kTexFormatDXT1, false},    {0, 4, kTexFormatRGBA32, false},  {4, -1, kTexFormatRGBA32, false},
            {4, 4, kTexFormatR8, true},       {4, 4, kTexFormatARGB1555, true}, {4, 4, kTexFormatABGR32, true},
            {4, 4, kTexFormatRGBFloat, true}, {4, 4, TextureFormat(37), false}, {4, 4, kTexFormatNone, false},
        };
        for (const Case& c : cases)
        {
            const ImageReference view(c.width, c.height, 16, c.format, pixels);
            CHECK_EQUAL(c.keeps, view.GetImageData() == pixels);
            CHECK_EQUAL(c.keeps, view.IsValidImage());
            CHECK_EQUAL(c.keeps, CheckImageFormatValid(c.width, c.height, c.format));
            CHECK_EQUAL(c.width, view.GetWidth());
            CHECK_EQUAL(16, view.GetRowBytes());
            CHECK_EQUAL(int(c.format), int(view.GetFormat()));
        }
        const ImageReference tight(3, 2, kTexFormatRGBA32);
        CHECK_EQUAL(12, tight.GetRowBytes());
        CHECK(tight.GetImageData() == nullptr);
        CHECK(!tight.NeedsReformat(3, 2, kTexFormatRGBA32));
        CHECK(tight.NeedsReformat(3, 2, kTexFormatARGB32));
        CHECK(tight.NeedsReformat(3, 1, kTexFormatRGBA32));
    }

    TEST(ClipImage_ClampsStartAndExtent)
    {
        uint8_t pixels[8 * 4 * 4] = {};
        const ImageReference view(8, 4, 32, kTexFormatRGBA32, pixels);
        struct Case
        {
            int x, y, width, height;
            int outWidth, outHeight;
            ptrdiff_t offset; // -1: no pixels
        };
        const Case cases[] = {
            {2, 1, 100, 100, 6, 3, 40},
            {8, 0, 4, 4, 0, 4, -1},
            {-2, 0, 4, 4, 4, 4, 0},
            {0, -5, 3, 2, 3, 2, 0},
            {0, 4, 4, 4, 4, 0, -1},
            {1, 1, -3, 2, 0, 2, -1},
            {7, 3, 0x7fffffff, 0x7fffffff, 1, 1, 3 * 32 + 7 * 4},
        };
        for (const Case& c : cases)
        {
            const ImageReference clip = view.ClipImage(c.x, c.y, c.width, c.height);
            CHECK_EQUAL(c.outWidth, clip.GetWidth());
            CHECK_EQUAL(c.outHeight, clip.GetHeight());
            CHECK_EQUAL(32, clip.GetRowBytes());
            CHECK_EQUAL(int(kTexFormatRGBA32), int(clip.GetFormat()));
            if (c.offset < 0)
                CHECK(clip.GetImageData() == nullptr);
            else
                CHECK(clip.GetImageData() == pixels + c.offset);
        }

        const ImageReference empty(8, 4, 32, kTexFormatARGB32, nullptr);
        const ImageReference clipOfEmpty = empty.ClipImage(0, 0, 2, 2);
        CHECK_EQUAL(0, clipOfEmpty.GetWidth());
        CHECK_EQUAL(0, clipOfEmpty.GetHeight());
        CHECK_EQUAL(0, clipOfEmpty.GetRowBytes());
        CHECK_EQUAL(int(kTexFormatARGB32), int(clipOfEmpty.GetFormat()));
    }

    TEST(Equality_ComparesFieldsAndEveryByteOfTheRows)
    {
        // 2 x 2 RGB24 views with 8-byte rows: 2 bytes after each row's pixels.
        uint8_t a[16], b[16];
        for (int i = 0; i < 16; ++i)
            a[i] = b[i] = uint8_t(i);
        CHECK(ImageReference(2, 2, 8, kTexFormatRGB24, a) == ImageReference(2, 2, 8, kTexFormatRGB24, b));
        CHECK(ImageReference(2, 2, 8, kTexFormatRGB24, nullptr) == ImageReference(2, 2, 8, kTexFormatRGB24, nullptr));
        CHECK(ImageReference(2, 2, 8, kTexFormatRGB24, a) != ImageReference(2, 2, 8, kTexFormatRGB24, nullptr));
        CHECK(ImageReference(2, 2, 8, kTexFormatRGB24, a) != ImageReference(2, 2, 8, kTexFormatBGR24, b));
        CHECK(ImageReference(2, 2, 8, kTexFormatRGB24, a) != ImageReference(2, 1, 8, kTexFormatRGB24, b));
        b[6] = 99; // between row 0's pixels and row 1
        CHECK(ImageReference(2, 2, 8, kTexFormatRGB24, a) != ImageReference(2, 2, 8, kTexFormatRGB24, b));
    }

    TEST(Image_AllocatesTightRowsWithAZeroTail)
    {
        Image none(0, 0, kTexFormatRGBA32);
        CHECK(none.GetImageData() == nullptr);
        Image refused(4, 4, kTexFormatDXT5);
        CHECK(refused.GetImageData() == nullptr);
        CHECK_EQUAL(4, refused.GetWidth());

        Image image(4, 4, kTexFormatRGBA32);
        CHECK_EQUAL(16, image.GetRowBytes());
        CHECK(image.GetImageData() != nullptr);
        if (!(image.GetImageData() != nullptr))
            return;
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(image.GetImageData()) % 16);
        const uint8_t zeros[16] = {};
        CHECK_EQUAL(0, std::memcmp(image.GetImageData() + 64, zeros, 16));
    }

    TEST(Image_FromPitchedSource_CopiesRowsTight)
    {
        // 3 x 2 RGB24 rows 12 bytes apart, the gap filled with 0xEE.
        uint8_t source[24];
        std::memset(source, 0xEE, sizeof source);
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < 9; ++i)
                source[y * 12 + i] = uint8_t(y * 10 + i);
        Image image(3, 2, 12, kTexFormatRGB24, source);
        CHECK_EQUAL(9, image.GetRowBytes());
        CHECK(image.GetImageData() != nullptr);
        if (!(image.GetImageData() != nullptr))
            return;
        CHECK_EQUAL(0, std::memcmp(image.GetRowPtr(0), source, 9));
        CHECK_EQUAL(0, std::memcmp(image.GetRowPtr(1), source + 12, 9));
    }

    TEST(SetImage_KeepsOrReplacesStorageByMeasure)
    {
        struct Case
        {
            int width, height;
            TextureFormat format;
            bool exact;
            bool keepsBlock;
        };
        // From a 4 x 4 RGBA32 image: measure 64 + 4.
        const Case cases[] = {
            {2, 2, kTexFormatRGBA32, false, true}, {2, 2, kTexFormatRGBA32, true, false},
            {4, 4, kTexFormatRGBA32, true, true},  {4, 4, kTexFormatARGB32, true, true},
            {8, 2, kTexFormatRGBA32, false, true}, {5, 4, kTexFormatRGBA32, false, false},
        };
        for (const Case& c : cases)
        {
            Image image(4, 4, kTexFormatRGBA32);
            std::memset(image.GetImageData(), 0x5A, 64);
            uint8_t* const before = image.GetImageData();
            image.SetImage(c.width, c.height, c.format, c.exact);
            CHECK_EQUAL(c.width * 4, image.GetRowBytes());
            CHECK(image.GetImageData() != nullptr);
            if (!(image.GetImageData() != nullptr))
                return;
            if (c.keepsBlock)
            {
                CHECK(image.GetImageData() == before);
                CHECK_EQUAL(0x5A, image.GetImageData()[0]);
            }
        }
    }

    TEST(SetImage_StorageFollowsValidity)
    {
        // An empty size drops the pixels although the old block would do.
        Image image(4, 4, kTexFormatRGBA32);
        image.SetImage(0, 0, kTexFormatRGBA32, false);
        CHECK(image.GetImageData() == nullptr);
        // No storage before (a refused format) and a valid size after:
        // the old measure (4 x 8 + 2) covers the new one, yet pixels appear.
        Image alpha16(4, 4, kTexFormatAlpha16);
        CHECK(alpha16.GetImageData() == nullptr);
        alpha16.SetImage(2, 2, kTexFormatRGBA32, false);
        CHECK(alpha16.IsValidImage());
    }

    TEST(SetImageFromView_CopiesPixelsAndIgnoresItself)
    {
        uint8_t source[2 * 8];
        for (int i = 0; i < 16; ++i)
            source[i] = uint8_t(i * 3);
        Image image;
        image.SetImage(ImageReference(2, 2, 8, kTexFormatARGB4444, source), false);
        CHECK_EQUAL(2, image.GetWidth());
        CHECK_EQUAL(4, image.GetRowBytes());
        CHECK(image.GetImageData() != nullptr);
        if (!(image.GetImageData() != nullptr))
            return;
        CHECK_EQUAL(0, std::memcmp(image.GetRowPtr(0), source, 4));
        CHECK_EQUAL(0, std::memcmp(image.GetRowPtr(1), source + 8, 4));

        uint8_t* const before = image.GetImageData();
        image.SetImage(image, true);
        CHECK(image.GetImageData() == before);
        CHECK_EQUAL(0, std::memcmp(image.GetRowPtr(1), source + 8, 4));
    }
}

UNIT_TEST_SUITE(ImageReformat)
{
    TEST(ReformatImage_ConvertsAndScalesItselfIntoNewStorage)
    {
        // A 2 x 1 Alpha8 row (0, 255) into 4 x 1 ARGB32, bilinearly: the
        // image is its own source.
        const uint8_t row[2] = {0, 255};
        Image image(2, 1, 2, kTexFormatAlpha8, row);
        image.ReformatImage(4, 1, kTexFormatARGB32, ImageReference::kBlitBilinearScale);
        CHECK_EQUAL(int(kTexFormatARGB32), int(image.GetFormat()));
        CHECK_EQUAL(16, image.GetRowBytes());
        CHECK(image.GetImageData() != nullptr);
        if (image.GetImageData() == nullptr)
            return;
        const uint8_t expectedAlpha[4] = {0, 84, 169, 254};
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(expectedAlpha[i], image.GetImageData()[i * 4]);
            CHECK_EQUAL(0, image.GetImageData()[i * 4 + 1]);
        }
    }

    TEST(ReformatImage_WithoutChange_KeepsTheStorage)
    {
        Image image(3, 3, kTexFormatRGB24);
        uint8_t* const before = image.GetImageData();
        image.ReformatImage(3, 3, kTexFormatRGB24, ImageReference::kBlitCopy);
        CHECK(image.GetImageData() == before);
        image.ReformatImage(3, 3, kTexFormatDXT1, ImageReference::kBlitCopy);
        CHECK(image.GetImageData() == nullptr);
        CHECK_EQUAL(int(kTexFormatDXT1), int(image.GetFormat()));
    }
}
