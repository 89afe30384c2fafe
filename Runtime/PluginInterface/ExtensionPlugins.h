#pragma once

#include <cstdint>

#include "Runtime/PluginInterface/IKavexRenderingExtensions.h"
#include "Runtime/PluginInterface/IKavexShaderCompilerAccess.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The two kinds of extension plugin, each a list in registration order:
// plugins join while they load (main thread) and stay until their library is
// closed (RemoveExtensionPluginsOf). Events and questions go to the plugins in
// registration order. Nothing here is locked: the lists must not change
// while the renderer runs, which holds as plugins join only while loading.

// How the answers to a rendering-extension question are combined.
enum GfxDeviceRenderingExtQueryMethod
{
    kGfxDeviceRenderingExtQueryMethodNoneTrue = 0, // true when no plugin answered true
    kGfxDeviceRenderingExtQueryMethodAnyTrue = 1,  // true when at least one did; every plugin is asked
    kGfxDeviceRenderingExtQueryMethodAskAll = 2    // every plugin is asked, the answer is false
};

struct RenderingExtPluginDesc
{
    void* handle;
    RenderingExtEventFunc eventFunction; // may be null
    RenderingExtQueryFunc queryFunction; // may be null
};

struct ShaderExtPluginDesc
{
    void* handle;
    ShaderCompilerExtEventFunc eventFunction;
    uint32_t gpuProgramCompilerMask;
    uint32_t shaderProgramMask;
    // This plugin's own reservations, so that the global union can be
    // rebuilt without it when its library closes.
    ShaderKeywordSet reservedKeywords;
};

// The configuration a shader-compiler plugin fills when it registers; the
// global one holds the union of every registered plugin's reservations.
class KavexShaderCompilerExtPluginConfigure : public IKavexShaderCompilerExtPluginConfigure
{
public:
    ~KavexShaderCompilerExtPluginConfigure() override {}
    // Creates or finds the keyword and sets its bit; null is ignored.
    void ReserveKeyword(const char* keyword) override;
    void SetGPUProgramCompilerMask(unsigned mask) override { m_GPUProgramCompilerMask |= mask; }
    void SetShaderProgramMask(unsigned mask) override { m_ShaderProgramMask |= mask; }

    ShaderKeywordSet m_ReservedKeywords;
    uint32_t m_GPUProgramCompilerMask = 0;
    uint32_t m_ShaderProgramMask = 0;
};

// Rendering extensions. Register does nothing when both functions are null.
void KavexRenderingExtRegisterPlugin(void* handle, RenderingExtEventFunc eventFunction,
                                     RenderingExtQueryFunc queryFunction);
int KavexRenderingExtPluginsCount();
const dynamic_array<RenderingExtPluginDesc>& GetRenderingExtPlugins();
void PluginsIssueRenderingExtEvent(KavexRenderingExtEventType event, void* data);
// With no graphics device yet the blit runs at once, on the calling thread,
// as an immediate device would run it: every plugin's event function gets
// kKavexRenderingExtEventCustomBlit with the parameters.
void PluginsIssueRenderingExtCustomBlit(KavexRenderingExtCustomBlitParams& params);
// False with no plugins, and for a method not in the enumeration (nobody is
// asked then).
bool PluginsIssueRenderingExtQuery(KavexRenderingExtQueryType query, GfxDeviceRenderingExtQueryMethod method);

// Shader-compiler extensions. Register configures the plugin (event
// kKavexShaderCompilerExtEventPluginConfigure) and keeps it only when it
// reserved at least one keyword.
void KavexShaderExtRegisterPlugin(void* handle, ShaderCompilerExtEventFunc eventFunction);
int KavexShaderCompilerExtPluginsCount();
const dynamic_array<ShaderExtPluginDesc>& GetShaderExtPlugins();
const KavexShaderCompilerExtPluginConfigure& GetShaderExtPluginConfig();
const ShaderKeywordSet& KavexShaderExtGetCustomKeywordsFromPlugin();
void PluginsIssueShaderCompilerExtEvent(KavexShaderCompilerExtEventType event, void* data);
// True when the set shares a keyword with what the plugins reserved.
bool KavexShaderExtPluginKeywordsEnabled(const ShaderKeywordSet& keywords);
// True when a plugin's shader program mask has bit programType; the second
// argument is ignored.
bool KavexShaderExtIsCustomPluginVariantNeeded(unsigned programType, unsigned ignored);
// True when a plugin's GPU program compiler mask has bit programType; the
// keyword set is ignored.
bool KavexShaderExtCanCompileGPUProgram(const ShaderKeywordSet& keywords, unsigned programType);
// Offers the source to the plugins whose shader program mask shares a bit
// with programType, until one leaves a program in *output; useExternal
// becomes whether one did, which is also the result. False at once when
// useExternal is false or there are no plugins.
bool KavexShaderCompilerExtInvokeExternalCompiler(void** output, const dynamic_array<uint8_t>& source,
                                                  unsigned programType, unsigned platform, bool& useExternal);

// Drops the entries of a library that is being closed, so that no event
// reaches unmapped code; the global masks and reserved keywords become those
// of the plugins that stay, so a keyword only the closed library reserved is
// free again.
void RemoveExtensionPluginsOf(void* handle);

// Empties both lists and the global configuration; for tests only (the
// player never removes an extension).
void ClearExtensionPluginsForTests();
