#pragma once

// Shader property names as small integers: each name is registered once in
// a process-wide table and known by its index from then on, so materials
// and command buffers compare and look up properties by number. This is the
// table's least form: names are registered in order and never forgotten;
// the built-in shader parameters (values flagged in the top two bits) come
// with the shader subsystem.
namespace Trexel
{
struct FastPropertyName
{
    // -1 until Init; callers set it to -1 before Init.
    int index = -1;

    // Sets `index` to the name's registration index, registering the name
    // when it is new. The same text always gives the same value; any thread.
    void Init(const char* name);
    // The registered text of `index`; empty for an index never handed out.
    const char* GetName() const;
};
} // namespace Trexel
