#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's render state: each setter keeps the client's copy, then
// forwards to the real device or records its command.

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    // As at construction: identity transforms, nothing stale.
    m_WorldMatrix = Matrix4x4f::identity;
    View() = Matrix4x4f::identity;
    InverseView() = Matrix4x4f::identity;
    m_ProjectionMatrix = Matrix4x4f::identity;
    DeviceProjection() = Matrix4x4f::identity;
    ViewProjection() = Matrix4x4f::identity;
    m_WorldViewMatrix = Matrix4x4f::identity;
    m_WorldViewMatrixStale = false;
    m_TransformChanged = kTransformChangedView | kTransformChangedProjection;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->InvalidateState();
        return;
    }
    WriteCommand(kGfxCmd_InvalidateState);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetUserBackfaceMode(enable);
        return;
    }
    WriteCommand(kGfxCmd_SetUserBackfaceMode);
    WriteBool(enable);
}

void GfxDeviceClient::SetForceCullMode(int cullMode)
{
    m_ForceCullMode = cullMode;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetForceCullMode(cullMode);
        return;
    }
    WriteCommand(kGfxCmd_SetForceCullMode);
    WriteItem<int32_t>(cullMode);
}

void GfxDeviceClient::SetBackfaceMode(bool backface)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetBackfaceMode(backface);
        return;
    }
    WriteCommand(kGfxCmd_SetBackfaceMode);
    WriteBool(backface);
}

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    if (!m_Serialize)
        return;
    WriteCommand(kGfxCmd_SetWireframe);
    WriteBool(wireframe);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetSRGBWrite(enable);
        return;
    }
    WriteCommand(kGfxCmd_SetSRGBWrite);
    WriteBool(enable);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjectionMatrix)
        return;
    // The base's flip, but with its own view-projection update: the
    // virtual one would send an update the real device makes itself when
    // it flips.
    m_InvertProjectionMatrix = invert;
    DeviceProjection().Get(1, 1) = -DeviceProjection().Get(1, 1);
    DeviceProjection().Get(1, 3) = -DeviceProjection().Get(1, 3);
    m_TransformChanged |= kTransformChangedProjection;
    GfxDevice::UpdateViewProjectionMatrix();
    SendInvertProjectionMatrixCommand(invert);
}

void GfxDeviceClient::SendInvertProjectionMatrixCommand(bool invert)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetInvertProjectionMatrix(invert);
        return;
    }
    WriteCommand(kGfxCmd_SetInvertProjectionMatrix);
    WriteBool(invert);
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetWorldMatrix(matrix);
        return;
    }
    WriteCommand(kGfxCmd_SetWorldMatrix);
    WriteItem(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetViewMatrix(matrix);
        return;
    }
    WriteCommand(kGfxCmd_SetViewMatrix);
    WriteItem(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetProjectionMatrix(matrix);
        return;
    }
    WriteCommand(kGfxCmd_SetProjectionMatrix);
    WriteItem(matrix);
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateViewProjectionMatrix();
        return;
    }
    WriteCommand(kGfxCmd_UpdateViewProjectionMatrix);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetViewport(rect);
        return;
    }
    WriteCommand(kGfxCmd_SetViewport);
    WriteItem(rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    m_ScissorEnabled = 1;
    if (!m_Serialize)
        return;
    WriteCommand(kGfxCmd_SetScissorRect);
    WriteItem(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (!m_Serialize)
        return;
    WriteCommand(kGfxCmd_DisableScissor);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
        return;
    }
    WriteCommand(kGfxCmd_SetGlobalDepthBias);
    WriteItem(bias);
    WriteItem(slopeBias);
}

GfxDeviceLevelGL GfxDeviceClient::GetDeviceLevel() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDeviceLevel() : kGfxLevelNone;
}
