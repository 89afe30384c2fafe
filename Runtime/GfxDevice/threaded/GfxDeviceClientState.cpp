#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's render state: each setter keeps the client's copy, then
// forwards to the real device or records its command.

void GfxDeviceClient::ResetTransformsToIdentity()
{
    m_WorldMatrix = Matrix4x4f::identity;
    View() = Matrix4x4f::identity;
    InverseView() = Matrix4x4f::identity;
    m_ProjectionMatrix = Matrix4x4f::identity;
    DeviceProjection() = Matrix4x4f::identity;
    ViewProjection() = Matrix4x4f::identity;
    m_WorldViewMatrix = Matrix4x4f::identity;
    m_BuiltinParamValues.SetChanged(true);
    m_WorldViewMatrixStale = false;
}

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    ResetTransformsToIdentity();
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
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetWireframe(wireframe);
        return;
    }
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
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetScissorRect(rect);
        return;
    }
    WriteCommand(kGfxCmd_SetScissorRect);
    WriteItem(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DisableScissor();
        return;
    }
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

namespace
{
// Finds the description's client object, or makes one; `made` tells which.
template<typename Map, typename Description>
typename Map::mapped_type& FindOrInsertState(Map& map, const Description& description, bool& made)
{
    auto found = map.find(description);
    made = found == map.end();
    if (!made)
        return found->second;
    typename Map::mapped_type& state = map[description];
    state.sourceState = description;
    return state;
}
} // namespace

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    bool made = false;
    ClientDeviceBlendState& client = FindOrInsertState(m_BlendStateMap, state, made);
    if (!made)
        return &client;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateBlendState);
        WritePointer(&client);
        Publish();
    }
    else if (m_RealDevice != nullptr)
        client.internalState = m_RealDevice->CreateBlendState(state);
    return &client;
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    bool made = false;
    ClientDeviceDepthState& client = FindOrInsertState(m_DepthStateMap, state, made);
    if (!made)
        return &client;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateDepthState);
        WritePointer(&client);
        Publish();
    }
    else if (m_RealDevice != nullptr)
        client.internalState = m_RealDevice->CreateDepthState(state);
    return &client;
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    bool made = false;
    ClientDeviceStencilState& client = FindOrInsertState(m_StencilStateMap, state, made);
    if (!made)
        return &client;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateStencilState);
        WritePointer(&client);
        Publish();
    }
    else if (m_RealDevice != nullptr)
        client.internalState = m_RealDevice->CreateStencilState(state);
    return &client;
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    bool made = false;
    ClientDeviceRasterState& client = FindOrInsertState(m_RasterStateMap, state, made);
    if (!made)
        return &client;
    if (m_Serialize)
    {
        WriteCommand(kGfxCmd_CreateRasterState);
        WritePointer(&client);
        Publish();
    }
    else if (m_RealDevice != nullptr)
        client.internalState = m_RealDevice->CreateRasterState(state);
    return &client;
}

// Selection hands the frame debugger the description too: kept in the
// recording context while a display list is recorded (its replay hands it
// on), else there is no frame debugger in this player to tell.

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    const ClientDeviceBlendState* client = static_cast<const ClientDeviceBlendState*>(state);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetBlendState(client != nullptr ? client->internalState : nullptr);
    }
    else
    {
        WriteCommand(kGfxCmd_SetBlendState);
        WritePointer(client);
    }
    if (m_IsRecording && client != nullptr)
    {
        m_CurrentContext->frameDebuggerBlendState = client->sourceState;
        m_CurrentContext->frameDebuggerStateMask |= DisplayListContext::kFrameDebuggerBlendState;
    }
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDeviceDepthState* client = static_cast<const ClientDeviceDepthState*>(state);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetDepthState(client != nullptr ? client->internalState : nullptr);
    }
    else
    {
        WriteCommand(kGfxCmd_SetDepthState);
        WritePointer(client);
    }
    if (m_IsRecording && client != nullptr)
    {
        m_CurrentContext->frameDebuggerDepthState = client->sourceState;
        m_CurrentContext->frameDebuggerStateMask |= DisplayListContext::kFrameDebuggerDepthState;
    }
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientDeviceStencilState* client = static_cast<const ClientDeviceStencilState*>(state);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetStencilState(client != nullptr ? client->internalState : nullptr, stencilRef);
        return;
    }
    WriteCommand(kGfxCmd_SetStencilState);
    WritePointer(client);
    WriteItem<int32_t>(stencilRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientDeviceRasterState* client = static_cast<const ClientDeviceRasterState*>(state);
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetRasterState(client != nullptr ? client->internalState : nullptr);
    }
    else
    {
        WriteCommand(kGfxCmd_SetRasterState);
        WritePointer(client);
    }
    if (m_IsRecording && client != nullptr)
    {
        m_CurrentContext->frameDebuggerRasterState = client->sourceState;
        m_CurrentContext->frameDebuggerStateMask |= DisplayListContext::kFrameDebuggerRasterState;
    }
}

void GfxDeviceClient::SetStencilRefWhenStencilWasSkipped(int stencilRef)
{
    m_StencilRefWhenSkipped = stencilRef;
    m_CurrentContext->stencilRefWhenSkipped = stencilRef;
}
