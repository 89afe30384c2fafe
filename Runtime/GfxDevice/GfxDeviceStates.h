#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The fixed-function render state as the engine describes it: four small
// value records a device turns into state objects once (CreateBlendState and
// its siblings) and applies later by pointer, plus the texture, sampler and
// clear records the draw path hands over. Values are stored in 8 bits where
// the comments say so, so equal descriptions compare equal byte for byte
// (every record is zero-initialised, padding included, by its constructor).

// Depth and stencil comparison.
enum CompareFunction : uint8_t
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGEqual = 7,
    kFuncAlways = 8
};

enum StencilOp : uint8_t
{
    kStencilOpKeep = 0,
    kStencilOpZero = 1,
    kStencilOpReplace = 2,
    kStencilOpIncrSat = 3,
    kStencilOpDecrSat = 4,
    kStencilOpInvert = 5,
    kStencilOpIncrWrap = 6,
    kStencilOpDecrWrap = 7
};

// Blend factors.
enum BlendMode : uint8_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10
};

// Blend operations: 0 to 4 arithmetic, 5 to 20 the sixteen logical
// operations, 21 to 35 the advanced equations.
enum BlendOp : uint8_t
{
    kBlendOpAdd = 0,
    kBlendOpSub = 1,
    kBlendOpRevSub = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpLogicalClear = 5,
    kBlendOpLogicalOrInverted = 20,
    kBlendOpMultiply = 21,
    kBlendOpHSLLuminosity = 35,
    kBlendOpCount = 36
};

enum CullMode : int32_t
{
    kCullUnknown = -1, // no forced mode
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2
};

// Channels a colour target writes: red 8, green 4, blue 2, alpha 1.
enum ColorWriteMask : uint8_t
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15
};

// Bits of a clear.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7
};

struct GfxRenderTargetBlendState
{
    uint8_t writeMask = kColorWriteAll;
    uint8_t srcBlend = kBlendOne;
    uint8_t dstBlend = kBlendZero;
    uint8_t srcBlendAlpha = kBlendOne;
    uint8_t dstBlendAlpha = kBlendZero;
    uint8_t blendOp = kBlendOpAdd;
    uint8_t blendOpAlpha = kBlendOpAdd;
    uint8_t padding = 0;
};

struct GfxBlendState
{
    GfxRenderTargetBlendState renderTargets[kMaxSupportedRenderTargets];
    bool separateMRTBlend = false; // false: every target uses target 0's
    bool alphaToMask = false;
    uint8_t padding[2] = {};
};

struct GfxDepthState
{
    bool depthWrite = true;
    uint8_t depthFunc = kFuncLEqual; // CompareFunction
    uint8_t padding[2] = {};
};

struct GfxStencilState
{
    bool stencilEnable = false;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    uint8_t stencilFuncFront = kFuncAlways; // CompareFunction
    uint8_t stencilPassOpFront = kStencilOpKeep;
    uint8_t stencilFailOpFront = kStencilOpKeep;
    uint8_t stencilZFailOpFront = kStencilOpKeep;
    uint8_t stencilFuncBack = kFuncAlways;
    uint8_t stencilPassOpBack = kStencilOpKeep;
    uint8_t stencilFailOpBack = kStencilOpKeep;
    uint8_t stencilZFailOpBack = kStencilOpKeep;
    uint8_t padding = 0;
};

struct GfxRasterState
{
    int32_t cullMode = kCullBack; // CullMode
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    bool depthClip = true;
    bool conservative = false;
    uint8_t padding[2] = {};
};

// A device's state objects: what CreateBlendState (etc.) hand out and
// SetBlendState (etc.) take back. Each holds the description it was made
// from; a device keeps its API objects in a record derived from it. They
// live as long as the device that made them.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

enum TextureFilterMode : int32_t
{
    kTexFilterNearest = 0,
    kTexFilterBilinear = 1,
    kTexFilterTrilinear = 2
};

enum TextureWrapMode : int32_t
{
    kTexWrapRepeat = 0,
    kTexWrapClamp = 1,
    kTexWrapMirror = 2,
    kTexWrapMirrorOnce = 3
};

// How a texture is sampled.
struct GfxTextureSamplingParams
{
    int32_t filterMode = kTexFilterBilinear; // TextureFilterMode
    int32_t wrapU = kTexWrapRepeat;          // TextureWrapMode
    int32_t wrapV = kTexWrapRepeat;
    int32_t wrapW = kTexWrapRepeat;
    int32_t anisoLevel = 1;
    float mipBias = 0.0f;
    bool hasMips = false;
    uint8_t padding[3] = {};
    int32_t shadowSamplingMode = 0; // 0 compares depths, 1 raw depth
};

// Shader stages.
enum ShaderType : int32_t
{
    kShaderNone = 0,
    kShaderVertex = 1,
    kShaderFragment = 2,
    kShaderGeometry = 3,
    kShaderHull = 4,
    kShaderDomain = 5,
    kShaderTypeCount = 6
};

// One texture bound to a program's unit (a 12-byte entry of a prepared
// parameter buffer).
struct GfxTextureParam
{
    TextureID texture;
    int32_t textureUnit = 0;
    int32_t samplerUnit = -1; // -1: the texture unit's own sampler
};
static_assert(sizeof(GfxTextureParam) == 12, "texture entry of a prepared buffer");

// One sampler bound to a program's sampler slot (an 8-byte entry).
struct GfxSamplerParam
{
    uint32_t sampler = 0; // the sampler's packed description
    int32_t bindPoint = 0;
};
static_assert(sizeof(GfxSamplerParam) == 8, "sampler entry of a prepared buffer");
