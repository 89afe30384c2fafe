#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The base device's transforms (the null device opts out of inverting);
// it records what the transforms ask of it.
class TransformRecordingDevice : public GfxDevice
{
public:
    TransformRecordingDevice() : GfxDevice(kGfxRendererOpenGLCore) {}
    void SetBackfaceMode(bool backface) override { events += backface ? "backface;" : "frontface;"; }
    void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool useGLConvention, bool invertY) const override
    {
        events += std::string("calculate ") + (useGLConvention ? "gl" : "api") + (invertY ? " inverted;" : ";");
        GfxDevice::CalculateDeviceProjectionMatrix(matrix, useGLConvention, invertY);
    }
    mutable std::string events;
};

// The capabilities' conventions, the device records: put back afterwards.
struct TransformFixture
{
    bool savedReverseZ = GetGraphicsCaps().usesReverseZ;
    bool savedGLCoords = GetGraphicsCaps().usesOpenGLTextureCoords;
    GfxDevice* savedMain = SetGfxDevice(nullptr);
    GfxDevice* savedReal = GetUncheckedRealGfxDevice();
    TransformFixture() { SetRealGfxDeviceNoAssert(nullptr); }
    ~TransformFixture()
    {
        GetGraphicsCaps().usesReverseZ = savedReverseZ;
        GetGraphicsCaps().usesOpenGLTextureCoords = savedGLCoords;
        SetRealGfxDeviceNoAssert(savedReal);
        SetGfxDevice(savedMain);
    }
    void SetConventions(bool reverseZ, bool glCoords)
    {
        GetGraphicsCaps().usesReverseZ = reverseZ;
        GetGraphicsCaps().usesOpenGLTextureCoords = glCoords;
    }
};

Matrix4x4f MakePerspective()
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.5f, 100.0f);
    return projection;
}

Matrix4x4f MakeView()
{
    Matrix4x4f view;
    view.SetTRInverse(Vector3f(1.0f, 2.0f, -3.0f), NormalizeSafe(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f)));
    return view;
}

// Clip-space z / w of a view-space point at distance d in front.
float DepthAt(const Matrix4x4f& projection, float d)
{
    const float z = projection.Get(2, 2) * -d + projection.Get(2, 3);
    const float w = projection.Get(3, 2) * -d + projection.Get(3, 3);
    return z / w;
}

void WriteMatrix(FILE* file, const char* name, const Matrix4x4f& matrix)
{
    fprintf(file, "%s", name);
    for (int i = 0; i < 16; ++i)
        fprintf(file, " %.9g", matrix[i]);
    fprintf(file, "\n");
}
} // namespace

UNIT_TEST_SUITE(GfxDeviceTransforms)
{
    TEST_FIXTURE(TransformFixture, InvertProjection_FlipsOnceAndRestoresExactly)
    {
        SetConventions(false, false);
        TransformRecordingDevice device;
        device.SetViewMatrix(MakeView());
        device.SetProjectionMatrix(MakePerspective());
        device.UpdateViewProjectionMatrix();
        const Matrix4x4f before = device.GetDeviceProjectionMatrix();
        const Matrix4x4f viewProjectionBefore = device.GetViewProjectionMatrix();
        device.ClearTransformChangedBits();

        device.SetInvertProjectionMatrix(true);
        device.SetInvertProjectionMatrix(true);
        const Matrix4x4f& inverted = device.GetDeviceProjectionMatrix();
        for (int i = 0; i < 16; ++i)
            CHECK_EQUAL(i == 5 || i == 13 ? -before[i] : before[i], inverted[i]);
        CHECK_EQUAL(-1.0f, device.GetProjectionFlipSign());
        CHECK_EQUAL(uint32_t(GfxDevice::kTransformChangedProjection), device.GetTransformChangedBits());
        Matrix4x4f expectedViewProjection = inverted;
        expectedViewProjection *= device.GetViewMatrix();
        CHECK_ARRAY_EQUAL(expectedViewProjection.GetPtr(), device.GetViewProjectionMatrix().GetPtr(), 16);

        device.SetInvertProjectionMatrix(false);
        CHECK_ARRAY_EQUAL(before.GetPtr(), device.GetDeviceProjectionMatrix().GetPtr(), 16);
        CHECK_ARRAY_EQUAL(viewProjectionBefore.GetPtr(), device.GetViewProjectionMatrix().GetPtr(), 16);
        CHECK_EQUAL(1.0f, device.GetProjectionFlipSign());
        // The projection as given is never adjusted.
        CHECK_ARRAY_EQUAL(MakePerspective().GetPtr(), device.GetProjectionMatrix().GetPtr(), 16);
    }

    TEST_FIXTURE(TransformFixture, SetViewMatrix_ResetsTheWorldSoWorldViewIsTheView)
    {
        TransformRecordingDevice device;
        Matrix4x4f world;
        world.SetTRS(Vector3f(4.0f, 5.0f, 6.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(2.0f, 2.0f, 2.0f));
        device.SetWorldMatrix(world);
        const Matrix4x4f view = MakeView();
        device.SetViewMatrix(view);
        CHECK(device.GetWorldMatrix().IsIdentity(0.0f));
        CHECK_ARRAY_EQUAL(view.GetPtr(), device.GetWorldViewMatrix().GetPtr(), 16);
        CHECK_EQUAL(uint32_t(GfxDevice::kTransformChangedView), device.GetTransformChangedBits());
        // A new world matrix is seen by the next read of the cache.
        device.SetWorldMatrix(world);
        Matrix4x4f expected = view;
        expected *= world;
        CHECK_ARRAY_EQUAL(expected.GetPtr(), device.GetWorldViewMatrix().GetPtr(), 16);
        Matrix4x4f product = device.GetViewMatrix();
        product *= device.GetInverseViewMatrix();
        CHECK(product.IsIdentity(1e-5f));
    }

    // Programs read the view, its inverse, the device projection and the
    // view-projection as built-in values: the transforms must land there.
    TEST_FIXTURE(TransformFixture, Transforms_AreTheBuiltinValuesProgramsRead)
    {
        InitializeBuiltinShaderParamNames();
        SetConventions(false, false);
        TransformRecordingDevice device;
        const Matrix4x4f view = MakeView();
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(MakePerspective());
        device.UpdateViewProjectionMatrix();

        Matrix4x4f deviceProjection = MakePerspective();
        device.GfxDevice::CalculateDeviceProjectionMatrix(deviceProjection, false, false);
        Matrix4x4f inverseView;
        InvertMatrix4x4_General3D(view.GetPtr(), inverseView.GetPtr());
        Matrix4x4f viewProjection = deviceProjection;
        viewProjection *= view;
        const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
        const struct
        {
            BuiltinShaderMatrixParam param;
            Matrix4x4f expected;
        } cases[] = {{kShaderMatView, view},
                     {kShaderMatInvView, inverseView},
                     {kShaderMatProj, deviceProjection},
                     {kShaderMatViewProj, viewProjection}};
        for (const auto& c : cases)
            CHECK_ARRAY_CLOSE(c.expected.GetPtr(), values.GetMatrixParam(c.param).GetPtr(), 16, 1e-5f);

        // A program's view matrix is prepared from the device's values.
        GpuProgramParameters params;
        params.AddMatrixParam("kavex_MatrixV", 0, 0, kShaderParamFloat, 4, 4, -1, nullptr);
        params.UpdatePrepareValuesMaximumBufferSize();
        ShaderPropertySheet local, global;
        dynamic_array<uint8_t> buffer;
        params.PrepareValues(local, global, values, buffer, 0, nullptr, nullptr);
        CHECK(buffer.size() >= 4 + sizeof(Matrix4x4f));
        CHECK_ARRAY_EQUAL(view.GetPtr(), reinterpret_cast<const float*>(buffer.data() + 4), 16);
    }

    TEST_FIXTURE(TransformFixture, SetWorldMatrixAndType_SwapsFacesForMirroringTransforms)
    {
        TransformRecordingDevice device;
        device.SetWorldMatrixAndType(Matrix4x4f::identity, kTransformTypeUniformScale);
        device.SetWorldMatrixAndType(Matrix4x4f::identity,
                                     TransformType(kTransformTypeOddNegativeScale | kTransformTypeNonUniformScale));
        CHECK_EQUAL("frontface;backface;", device.events);
    }

    TEST_FIXTURE(TransformFixture, SetProjectionMatrix_AdjustsThroughTheRealDevice)
    {
        SetConventions(false, true);
        TransformRecordingDevice client, real;
        SetGfxDevice(&client);
        SetRealGfxDeviceNoAssert(&real);
        client.SetInvertProjectionMatrix(true);
        client.SetProjectionMatrix(MakePerspective());
        CHECK_EQUAL("", client.events);
        CHECK_EQUAL("calculate gl inverted;", real.events);
        SetRealGfxDeviceNoAssert(nullptr);
        client.SetProjectionMatrix(MakePerspective());
        CHECK_EQUAL("calculate gl inverted;", client.events);
    }

    TEST_FIXTURE(TransformFixture, CalculateDeviceProjection_MapsDepthByConvention)
    {
        const Matrix4x4f gl = MakePerspective();
        const float nearPlane = 0.5f, farPlane = 100.0f;
        const struct
        {
            const char* name;
            bool useGL, invertY, reverseZ;
            float nearDepth, farDepth, yScaleSign;
        } cases[] = {
            {"Api", false, false, false, 0.0f, 1.0f, 1.0f},
            {"ApiInverted", false, true, false, 0.0f, 1.0f, -1.0f},
            {"ApiReversed", false, false, true, 1.0f, 0.0f, 1.0f},
            // The GL convention ignores the y flip; reversed z negates z.
            {"GL", true, true, false, -1.0f, 1.0f, 1.0f},
            {"GLReversed", true, false, true, 1.0f, -1.0f, 1.0f},
        };
        for (const auto& c : cases)
        {
            SetConventions(c.reverseZ, false);
            TransformRecordingDevice device;
            Matrix4x4f m = gl;
            device.CalculateDeviceProjectionMatrix(m, c.useGL, c.invertY);
            CHECK_CLOSE(c.nearDepth, DepthAt(m, nearPlane), 1e-5f);
            CHECK_CLOSE(c.farDepth, DepthAt(m, farPlane), 1e-5f);
            const float middle = DepthAt(m, 10.0f);
            CHECK_MSG(middle > std::min(c.nearDepth, c.farDepth) && middle < std::max(c.nearDepth, c.farDepth), c.name);
            CHECK_EQUAL(c.yScaleSign * gl[5], m[5]);
            CHECK_EQUAL(gl[0], m[0]);
            if (c.useGL && !c.reverseZ)
                CHECK_ARRAY_EQUAL(gl.GetPtr(), m.GetPtr(), 16);
        }
    }

    TEST(FlipRectForViewport_MovesTheOriginAndClampsToTheViewport)
    {
        const struct
        {
            RectInt rect;
            int height;
            RectInt flipped;
        } cases[] = {
            {RectInt(0, 10, 100, 20), 100, RectInt(0, 70, 100, 20)},
            {RectInt(5, 0, 50, 100), 100, RectInt(5, 0, 50, 100)},
            // Reaching above the top: clamped at 0, only what lies inside.
            {RectInt(0, 90, 10, 30), 100, RectInt(0, 0, 10, 10)},
            {RectInt(0, 120, 10, 10), 100, RectInt(0, 0, 10, 0)},
            {RectInt(3, -10, 4, 20), 100, RectInt(3, 90, 4, 20)},
        };
        for (const auto& c : cases)
        {
            RectInt rect = c.rect;
            GfxDevice::FlipRectForViewport(rect, c.height);
            CHECK_EQUAL(c.flipped.x, rect.x);
            CHECK_EQUAL(c.flipped.y, rect.y);
            CHECK_EQUAL(c.flipped.width, rect.width);
            CHECK_EQUAL(c.flipped.height, rect.height);
        }
    }

    TEST(NullDevice_KeepsItsProjectionUninverted)
    {
        GfxDeviceNull device;
        device.SetProjectionMatrix(MakePerspective());
        const Matrix4x4f before = device.GetDeviceProjectionMatrix();
        device.SetInvertProjectionMatrix(true);
        CHECK(!device.GetInvertProjectionMatrix());
        CHECK_ARRAY_EQUAL(before.GetPtr(), device.GetDeviceProjectionMatrix().GetPtr(), 16);
    }
}

INTEGRATION_TEST_SUITE(GfxDeviceTransforms)
{
    // For the outside check (numpy recomputes every derived matrix from the
    // inputs): per convention, the inputs and what the device derived, one
    // matrix a line, written to the file KAVEX_DEVICE_MATRICES names;
    // nothing when it is not set.
    TEST_FIXTURE(TransformFixture, DeviceMatrices_AreWrittenForTheOutsideCheck)
    {
        const char* path = getenv("KAVEX_DEVICE_MATRICES");
        if (path == nullptr || *path == '\0')
            return;
        FILE* file = fopen(path, "w");
        CHECK(file != nullptr);
        if (file == nullptr)
            return;
        Matrix4x4f world;
        world.SetTRS(Vector3f(-2.0f, 0.5f, 7.0f), NormalizeSafe(Quaternionf(0.3f, -0.1f, 0.5f, 0.8f)),
                     Vector3f(1.5f, 0.75f, 2.0f));
        Matrix4x4f ortho;
        ortho.SetOrtho(-4.0f, 6.0f, -3.0f, 2.0f, 0.1f, 50.0f);
        const Matrix4x4f projections[] = {MakePerspective(), ortho};
        for (const Matrix4x4f& projection : projections)
            for (int flags = 0; flags < 8; ++flags)
            {
                const bool glCoords = (flags & 1) != 0, reverseZ = (flags & 2) != 0, invert = (flags & 4) != 0;
                SetConventions(reverseZ, glCoords);
                TransformRecordingDevice device;
                device.SetInvertProjectionMatrix(invert);
                device.SetProjectionMatrix(projection);
                device.SetViewMatrix(MakeView());
                device.SetWorldMatrix(world);
                fprintf(file, "case gl=%d reversez=%d invert=%d\n", glCoords, reverseZ, invert);
                WriteMatrix(file, "projection", projection);
                WriteMatrix(file, "view", MakeView());
                WriteMatrix(file, "world", world);
                WriteMatrix(file, "deviceprojection", device.GetDeviceProjectionMatrix());
                WriteMatrix(file, "inverseview", device.GetInverseViewMatrix());
                WriteMatrix(file, "viewprojection", device.GetViewProjectionMatrix());
                WriteMatrix(file, "worldview", device.GetWorldViewMatrix());
                // Inverting afterwards flips the kept device projection.
                device.SetInvertProjectionMatrix(!invert);
                WriteMatrix(file, "toggled", device.GetDeviceProjectionMatrix());
                WriteMatrix(file, "toggledviewprojection", device.GetViewProjectionMatrix());
            }
        CHECK_EQUAL(0, fclose(file));
    }
}
