#pragma once

// The device's per-frame dynamic vertex and index buffer (completed below).
class DynamicVBO
{
public:
    virtual ~DynamicVBO() {}
};
