#pragma once

// Shader-compiler-extension plugins: at registration they reserve shader
// keywords and say which GPU program types they compile; hosts that compile
// shaders may then hand them programs. Plugins compile against this header
// (C++ only: the configuration is an interface with virtual slots).

#include <stdint.h>

typedef enum KavexShaderCompilerExtEventType
{
    kKavexShaderCompilerExtEventReserved0 = 0,
    kKavexShaderCompilerExtEventReserved1 = 1,
    // data: KavexShaderCompilerExtCompileRequest*; the plugin writes its
    // compiled program's pointer into *output to take the request.
    kKavexShaderCompilerExtEventCompileGPUProgram = 2,
    kKavexShaderCompilerExtEventReserved3 = 3,
    // data: IKavexShaderCompilerExtPluginConfigure*, once, at registration.
    kKavexShaderCompilerExtEventPluginConfigure = 4
} KavexShaderCompilerExtEventType;

// The compile request: where the plugin leaves its output, the source bytes,
// the program type with kKavexShaderCompilerExtProgramTypeMarker set, and
// the compiler platform.
typedef struct KavexShaderCompilerExtCompileRequest
{
    void** output;
    const uint8_t* source;
    uint32_t sourceSize;
    uint32_t programType;
    uint32_t platform;
} KavexShaderCompilerExtCompileRequest;

#define kKavexShaderCompilerExtProgramTypeMarker 0x40u

#ifdef __cplusplus
// The configuration a plugin fills during kKavexShaderCompilerExtEventPluginConfigure.
// Slots in this order: destructor, reserve a keyword by name (null is
// ignored), OR bits into the GPU program compiler mask (bit n: the plugin
// compiles GPU program type n), OR bits into the shader program mask (bit n:
// the plugin needs its own variants of program type n).
class IKavexShaderCompilerExtPluginConfigure
{
public:
    virtual ~IKavexShaderCompilerExtPluginConfigure() {}
    virtual void ReserveKeyword(const char* keyword) = 0;
    virtual void SetGPUProgramCompilerMask(unsigned mask) = 0;
    virtual void SetShaderProgramMask(unsigned mask) = 0;
};

extern "C"
{
#endif
    typedef void (*ShaderCompilerExtEventFunc)(KavexShaderCompilerExtEventType event, void* data);
#ifdef __cplusplus
}
#endif
