#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDeviceRenderer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The kind of a compiled program, stored with its serialized sub-program
// (32 bits). Only the families below matter to this player; every other
// value in 9 to 22 is another platform's.
enum ShaderGpuProgramType : int32_t
{
    kShaderGpuProgramUnknown = 0,
    kShaderGpuProgramNeverCreated = 1, // known, never created on this player
    kShaderGpuProgramGLSLFirst = 2,    // the GLSL family, made by the OpenGL device
    kShaderGpuProgramGLSLLast = 8,
    kShaderGpuProgramOtherPlatformFirst = 9,
    kShaderGpuProgramOtherPlatformLast = 22,
    kShaderGpuProgramMetalFirst = 23, // the Metal family, made by the Metal device
    kShaderGpuProgramMetalLast = 24,
    kShaderGpuProgramNeverCreatedLast = 25,
    kShaderGpuProgramTypeCount = 26 // 26 and above are unrecognised
};

// What CheckGpuProgramUsable answers. The shader runtime also knows 2, a
// program from an old version, which this layer never answers.
enum GpuProgramUsable : int32_t
{
    kGpuProgramUsable = 0,
    kGpuProgramNotUsable = 1,
    kGpuProgramObsolete = 2
};

// The error an unrecognised program type logs when creation is attempted.
extern const char kGpuProgramUnrecognisedTypeMessage[];

// One compiled program of the current device; each device's program class
// derives from it. The base only initialises the two implementation words,
// whose meaning is the deriving class's own. Made by CreateGpuProgram,
// destroyed by the device that made it; not shared between threads while
// it is being built.
class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram();
    // False once the implementation marked the program not supported (it
    // failed to build or exceeds the device); such a program is kept, not
    // replaced by null, so the shader knows it tried.
    virtual bool IsSupported() const { return !m_NotSupported; }

    int32_t GetImplementationType() const { return m_ImplementationType; }
    int32_t GetImplementationKind() const { return m_ImplementationKind; }
    // The vertex input slot each shader channel feeds, -1 when unbound.
    const int32_t* GetChannelBindings() const { return m_ChannelBindings; }
    void SetChannelBindings(const int32_t (&bindings)[kShaderChannelCount]);

    // The texture section of a prepared parameter buffer (count word, then
    // `count` 12-byte records): handed to device.SetTextures(stage, count,
    // records) when the count is not 0. Returns the position after the
    // records (after the count word alone for 0). The buffer is 4-byte
    // aligned, as GpuProgramParameters::PrepareValues leaves it.
    template<class Device, class Owner, class Stage, class Record>
    static const uint8_t* ApplyTextureParameters(const uint8_t* buffer, Device& device, Stage stage,
                                                 void (Owner::*setTextures)(Stage, int, const Record*))
    {
        static_assert(sizeof(Record) == 12, "a prepared texture record is three words");
        return ApplyRecordSection(buffer, device, stage, setTextures);
    }
    // The sampler section: count word, then `count` records of two words,
    // handed to device.SetSamplers(stage, count, records).
    template<class Device, class Owner, class Stage, class Record>
    static const uint8_t* ApplySamplerParameters(const uint8_t* buffer, Device& device, Stage stage,
                                                 void (Owner::*setSamplers)(Stage, int, const Record*))
    {
        static_assert(sizeof(Record) == 8, "a prepared sampler record is two words");
        return ApplyRecordSection(buffer, device, stage, setSamplers);
    }

    // Walks one run of value headers (the global run or a constant
    // buffer's) and hands each value to the device's applier:
    // applier.ApplyMatrix / ApplyFloat / ApplyVector(parameter, values,
    // elementCount), values 4-byte aligned. A header's signed low half is
    // the parameter's position in `valueParameters`, -1 ends the run; its
    // high half the element count. A matrix (kValueParamMatrix) takes 64
    // bytes per element, one column 4, any other 16. Returns the position
    // after the terminator. The buffer is the device's own prepared data:
    // a position past the parameters asserts.
    template<class Applier>
    static const uint8_t*
    ApplyValueParameters(Applier& applier, const dynamic_array<GpuProgramParameters::ValueParameter>& valueParameters,
                         const uint8_t* buffer)
    {
        for (;;)
        {
            uint32_t header;
            memcpy(&header, buffer, sizeof(header));
            buffer += sizeof(header);
            const int16_t position = static_cast<int16_t>(header & 0xFFFFu);
            if (position == -1)
                return buffer;
            const int count = static_cast<int>(header >> 16);
            Assert(position >= 0 && static_cast<size_t>(position) < valueParameters.size());
            const GpuProgramParameters::ValueParameter& parameter = valueParameters[position];
            const float* values = reinterpret_cast<const float*>(buffer);
            if (parameter.flags & GpuProgramParameters::kValueParamMatrix)
            {
                applier.ApplyMatrix(parameter, values, count);
                buffer += 64 * count;
            }
            else if (parameter.colCount == 1)
            {
                applier.ApplyFloat(parameter, values, count);
                buffer += 4 * count;
            }
            else
            {
                applier.ApplyVector(parameter, values, count);
                buffer += 16 * count;
            }
        }
    }

    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

protected:
    template<class Device, class Owner, class Stage, class Record>
    static const uint8_t* ApplyRecordSection(const uint8_t* buffer, Device& device, Stage stage,
                                             void (Owner::*set)(Stage, int, const Record*))
    {
        static_assert(std::is_base_of<Owner, Device>::value || std::is_same<Owner, Device>::value,
                      "the setter is the device's own");
        uint32_t count;
        memcpy(&count, buffer, sizeof(count));
        buffer += sizeof(count);
        if (count == 0)
            return buffer;
        (device.*set)(stage, static_cast<int>(count), reinterpret_cast<const Record*>(buffer));
        return buffer + count * sizeof(Record);
    }

    int32_t m_ImplementationType = -1; // the OpenGL program sets 6
    bool m_NotSupported = false;       // set while building, cleared on success
    int32_t m_ImplementationKind = 1;  // the Metal program sets 2
    int32_t m_ChannelBindings[kShaderChannelCount];
};

// The record handed through one creation. Inputs: the names set, the
// shader's name (for messages; may be null), the sub-program's channel
// bindings, its parameter list as loaded and the can-compile flag.
// Outputs: the created parameters (owned here, made by CreateParams) and
// the channel mask (-1 until the implementation reports the channels the
// program reads). Lives for one creation, on one thread at a time.
struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput();
    ~CreateGpuProgramOutput();

    // A new empty parameter list, stored as the created parameters and
    // returned; one that was made before is freed.
    GpuProgramParameters* CreateParams();
    GpuProgramParameters* GetCreatedParams() const { return m_CreatedParams; }

    GpuProgramParameters* m_CreatedParams;
    ShaderChannelMask m_ChannelMask;
    PropertyNamesSet* m_NamesSet;
    const char* m_ShaderName;
    int32_t m_ChannelBindings[kShaderChannelCount];
    GpuProgramParameters m_Parameters;
    bool m_CanCompile;

    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;
};

// What decides whether a program type runs: the device's renderer and the
// GLSL program types its capabilities list (at most
// kMaxSupportedGLSLProgramTypes; the list is not owned).
struct GpuProgramTarget
{
    enum
    {
        kMaxSupportedGLSLProgramTypes = 10
    };
    GfxDeviceRenderer renderer = kGfxRendererNone;
    const ShaderGpuProgramType* glslTypes = nullptr;
    int glslTypeCount = 0;

    bool ListsGLSLType(ShaderGpuProgramType type) const;
};

// The target of the calling thread's device (CheckGpuProgramUsable) or of
// the real device behind a client (CreateGpuProgram); renderer none when
// there is no device. The capabilities keep no list of GLSL program types
// yet, so no GLSL type is listed.
GpuProgramTarget GetCurrentGpuProgramTarget();
GpuProgramTarget GetRealGpuProgramTarget();

// Whether the type can run on the device: 0 usable, 1 not. The null device
// takes every type (it makes placeholders of its own); an unrecognised
// type is answered usable so that creation reports it. Reads only the
// renderer and the capabilities: any thread.
GpuProgramUsable CheckGpuProgramUsable(ShaderGpuProgramType type, const GpuProgramTarget& target);
GpuProgramUsable CheckGpuProgramUsable(ShaderGpuProgramType type);

// A new program of the type from its serialized bytes, or null when the
// device makes none for it (silently, but for an unrecognised type, which
// logs kGpuProgramUnrecognisedTypeMessage). A GLSL type the target lists
// becomes the OpenGL program on renderers 8, 11 and 17; a Metal type the
// Metal program on renderer 16, with the output's channel bindings copied
// into it. The caller owns the result (the device's DestroyGpuProgram).
GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                             CreateGpuProgramOutput& output, const GpuProgramTarget& target);
GpuProgram* CreateGpuProgram(ShaderGpuProgramType type, const dynamic_array<uint8_t>& source,
                             CreateGpuProgramOutput& output);
