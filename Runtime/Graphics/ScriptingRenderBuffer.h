#pragma once

// A script RenderBuffer as it crosses by reference: the render texture's
// instance ID (0 for the screen) and its render surface (null when none).
// The managed struct has the same two fields in this order (16 bytes on
// 64-bit).
struct ScriptingRenderBuffer
{
    int m_RenderTextureInstanceID = 0;
    void* surface = nullptr;
};
