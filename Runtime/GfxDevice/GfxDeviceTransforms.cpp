#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
Matrix4x4f MultiplyTransforms(const Matrix4x4f& lhs, const Matrix4x4f& rhs)
{
    Matrix4x4f result = lhs;
    result *= rhs;
    return result;
}
} // namespace

// The four matrices programs read as built-in values live in the device's
// built-in table, so they are set where the programs look.
Matrix4x4f& GfxDevice::View()
{
    return m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView);
}

Matrix4x4f& GfxDevice::InverseView()
{
    return m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatInvView);
}

Matrix4x4f& GfxDevice::DeviceProjection()
{
    return m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
}

Matrix4x4f& GfxDevice::ViewProjection()
{
    return m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_WorldViewMatrixStale = true;
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, TransformType type)
{
    SetWorldMatrix(matrix);
    SetBackfaceMode((type & kTransformTypeOddNegativeScale) != 0);
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewMatrixStale = true;
    View() = matrix;
    InvertMatrix4x4_General3D(matrix.GetPtr(), InverseView().GetPtr());
    m_WorldMatrix.SetIdentity();
    ViewProjection() = MultiplyTransforms(DeviceProjection(), View());
    m_TransformChanged |= kTransformChangedView;
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    DeviceProjection() = matrix;
    // The concrete device behind a client knows its API's convention.
    const GfxDevice* real = GetUncheckedRealGfxDevice();
    (real != nullptr ? real : this)
        ->CalculateDeviceProjectionMatrix(DeviceProjection(), GetGraphicsCaps().usesOpenGLTextureCoords,
                                          m_InvertProjectionMatrix);
    m_ProjectionMatrix = matrix;
    m_TransformChanged |= kTransformChangedProjection;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    ViewProjection() = MultiplyTransforms(DeviceProjection(), View());
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool useGLConvention, bool invertY) const
{
    const bool reversedZ = GetGraphicsCaps().usesReverseZ;
    if (useGLConvention)
    {
        if (reversedZ)
            for (int column = 0; column < 4; ++column)
                matrix.Get(2, column) = -matrix.Get(2, column);
        return;
    }
    if (invertY)
        for (int column = 0; column < 4; ++column)
            matrix.Get(1, column) = -matrix.Get(1, column);
    const float zScale = reversedZ ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = 0.5f * matrix.Get(3, column) + zScale * matrix.Get(2, column);
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    if (m_InvertProjectionMatrix == invert)
        return;
    m_InvertProjectionMatrix = invert;
    // The y scale and offset only; the rest of the y row stays.
    DeviceProjection().Get(1, 1) = -DeviceProjection().Get(1, 1);
    DeviceProjection().Get(1, 3) = -DeviceProjection().Get(1, 3);
    m_TransformChanged |= kTransformChangedProjection;
    UpdateViewProjectionMatrix();
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const
{
    if (m_WorldViewMatrixStale)
    {
        m_WorldViewMatrix = MultiplyTransforms(GetViewMatrix(), m_WorldMatrix);
        m_WorldViewMatrixStale = false;
    }
    return m_WorldViewMatrix;
}

void GfxDevice::FlipRectForViewport(RectInt& rect, int viewportHeight)
{
    const int a = viewportHeight - rect.y;
    const int b = a - rect.height;
    const int y = std::max(std::min(a, b), 0);
    rect.height = std::max(std::max(a, b) - y, 0);
    rect.y = y;
}
