#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// Immediate mode reaches the real device's own drawer: forwarded when not
// serializing, else recorded. The attribute calls only set the current
// vertex, so they wait in the queue for the vertex, Begin or End that
// publishes.

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ImmediateVertex(x, y, z);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateVertex);
    WriteItem(x);
    WriteItem(y);
    WriteItem(z);
    Publish();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ImmediateNormal(x, y, z);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateNormal);
    WriteItem(x);
    WriteItem(y);
    WriteItem(z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ImmediateColor(r, g, b, a);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateColor);
    WriteItem(r);
    WriteItem(g);
    WriteItem(b);
    WriteItem(a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ImmediateTexCoordAll(x, y, z);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateTexCoordAll);
    WriteItem(x);
    WriteItem(y);
    WriteItem(z);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ImmediateTexCoord(unit, x, y, z);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateTexCoord);
    WriteItem<int32_t>(unit);
    WriteItem(x);
    WriteItem(y);
    WriteItem(z);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType primitive, ShaderChannelMask channels)
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ImmediateBegin(primitive, channels);
        return;
    }
    WriteCommand(kGfxCmd_ImmediateBegin);
    WriteItem<int32_t>(static_cast<int32_t>(primitive));
    WriteItem<uint32_t>(static_cast<uint32_t>(channels));
    Publish();
}

void GfxDeviceClient::ImmediateEnd()
{
    if (!m_Serialize)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ImmediateEnd();
        return;
    }
    WriteCommand(kGfxCmd_ImmediateEnd);
    Publish();
}
