#include "Runtime/PluginInterface/ExtensionPlugins.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Created by the ordered initialisation and freed by the ordered clean-up,
// so their memory comes and goes with the memory manager.
struct ExtensionPluginLists
{
    ExtensionPluginLists() : renderingPlugins(kMemRenderer), shaderPlugins(kMemShader) {}

    dynamic_array<RenderingExtPluginDesc> renderingPlugins;
    dynamic_array<ShaderExtPluginDesc> shaderPlugins;
    KavexShaderCompilerExtPluginConfigure shaderPluginConfig;
};

ExtensionPluginLists* s_ExtensionPlugins = nullptr;

void StaticInitializeExtensionPlugins(void*)
{
    s_ExtensionPlugins = KAVEX_NEW(ExtensionPluginLists, kMemRenderer)();
}

void StaticCleanupExtensionPlugins(void*)
{
    KAVEX_DELETE(s_ExtensionPlugins, kMemRenderer);
    s_ExtensionPlugins = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_ExtensionPluginsRegistration(StaticInitializeExtensionPlugins,
                                                                   StaticCleanupExtensionPlugins, 0);

ExtensionPluginLists& Lists()
{
    Assert(s_ExtensionPlugins != nullptr);
    return *s_ExtensionPlugins;
}

// The lists grow by doubling, starting from one entry.
template<typename T>
void AppendDoubling(dynamic_array<T>& list, const T& entry)
{
    if (list.size() == list.capacity())
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    list.push_back(entry);
}

bool HasBit(uint32_t mask, unsigned index)
{
    return index < 32 && (mask & (1u << index)) != 0;
}
} // namespace

void KavexShaderCompilerExtPluginConfigure::ReserveKeyword(const char* keyword)
{
    if (keyword != nullptr)
        m_ReservedKeywords.Enable(keywords::Create(keyword));
}

void KavexRenderingExtRegisterPlugin(void* handle, RenderingExtEventFunc eventFunction,
                                     RenderingExtQueryFunc queryFunction)
{
    // The lists are not locked: they change on the main thread only.
    Assert(Thread::CurrentThreadIsMainThread());
    if (eventFunction == nullptr && queryFunction == nullptr)
        return;
    AppendDoubling(Lists().renderingPlugins, RenderingExtPluginDesc{handle, eventFunction, queryFunction});
}

int KavexRenderingExtPluginsCount()
{
    return static_cast<int>(Lists().renderingPlugins.size());
}

const dynamic_array<RenderingExtPluginDesc>& GetRenderingExtPlugins()
{
    return Lists().renderingPlugins;
}

void PluginsIssueRenderingExtEvent(KavexRenderingExtEventType event, void* data)
{
    const dynamic_array<RenderingExtPluginDesc>& plugins = Lists().renderingPlugins;
    for (size_t i = 0; i < plugins.size(); ++i)
        if (plugins[i].eventFunction != nullptr)
            plugins[i].eventFunction(event, data);
}

void PluginsIssueRenderingExtCustomBlit(KavexRenderingExtCustomBlitParams& params)
{
    PluginsIssueRenderingExtEvent(kKavexRenderingExtEventCustomBlit, &params);
}

bool PluginsIssueRenderingExtQuery(KavexRenderingExtQueryType query, GfxDeviceRenderingExtQueryMethod method)
{
    const dynamic_array<RenderingExtPluginDesc>& plugins = Lists().renderingPlugins;
    if (plugins.empty())
        return false;
    if (method != kGfxDeviceRenderingExtQueryMethodNoneTrue && method != kGfxDeviceRenderingExtQueryMethodAnyTrue &&
        method != kGfxDeviceRenderingExtQueryMethodAskAll)
        return false;
    bool anyTrue = false;
    // No short cut: every plugin hears every question.
    for (size_t i = 0; i < plugins.size(); ++i)
        if (plugins[i].queryFunction != nullptr)
            anyTrue |= plugins[i].queryFunction(query);
    switch (method)
    {
        case kGfxDeviceRenderingExtQueryMethodNoneTrue:
            return !anyTrue;
        case kGfxDeviceRenderingExtQueryMethodAnyTrue:
            return anyTrue;
        default:
            return false;
    }
}

void KavexShaderExtRegisterPlugin(void* handle, ShaderCompilerExtEventFunc eventFunction)
{
    Assert(Thread::CurrentThreadIsMainThread());
    if (eventFunction == nullptr)
        return;
    KavexShaderCompilerExtPluginConfigure configure;
    eventFunction(kKavexShaderCompilerExtEventPluginConfigure, &configure);
    // A plugin that reserves no keyword could never be asked: left out,
    // masks and all.
    if (configure.m_ReservedKeywords.Count() == 0)
        return;
    ExtensionPluginLists& lists = Lists();
    AppendDoubling(lists.shaderPlugins,
                   ShaderExtPluginDesc{handle, eventFunction, configure.m_GPUProgramCompilerMask,
                                       configure.m_ShaderProgramMask, configure.m_ReservedKeywords});
    lists.shaderPluginConfig.m_ReservedKeywords.Union(configure.m_ReservedKeywords);
    lists.shaderPluginConfig.SetGPUProgramCompilerMask(configure.m_GPUProgramCompilerMask);
    lists.shaderPluginConfig.SetShaderProgramMask(configure.m_ShaderProgramMask);
}

int KavexShaderCompilerExtPluginsCount()
{
    return static_cast<int>(Lists().shaderPlugins.size());
}

const dynamic_array<ShaderExtPluginDesc>& GetShaderExtPlugins()
{
    return Lists().shaderPlugins;
}

const KavexShaderCompilerExtPluginConfigure& GetShaderExtPluginConfig()
{
    return Lists().shaderPluginConfig;
}

const ShaderKeywordSet& KavexShaderExtGetCustomKeywordsFromPlugin()
{
    return Lists().shaderPluginConfig.m_ReservedKeywords;
}

void PluginsIssueShaderCompilerExtEvent(KavexShaderCompilerExtEventType event, void* data)
{
    const dynamic_array<ShaderExtPluginDesc>& plugins = Lists().shaderPlugins;
    for (size_t i = 0; i < plugins.size(); ++i)
        plugins[i].eventFunction(event, data);
}

bool KavexShaderExtPluginKeywordsEnabled(const ShaderKeywordSet& keywords)
{
    return keywords.Intersects(Lists().shaderPluginConfig.m_ReservedKeywords);
}

bool KavexShaderExtIsCustomPluginVariantNeeded(unsigned programType, unsigned)
{
    const dynamic_array<ShaderExtPluginDesc>& plugins = Lists().shaderPlugins;
    for (size_t i = 0; i < plugins.size(); ++i)
        if (HasBit(plugins[i].shaderProgramMask, programType))
            return true;
    return false;
}

bool KavexShaderExtCanCompileGPUProgram(const ShaderKeywordSet&, unsigned programType)
{
    const dynamic_array<ShaderExtPluginDesc>& plugins = Lists().shaderPlugins;
    for (size_t i = 0; i < plugins.size(); ++i)
        if (HasBit(plugins[i].gpuProgramCompilerMask, programType))
            return true;
    return false;
}

bool KavexShaderCompilerExtInvokeExternalCompiler(void** output, const dynamic_array<uint8_t>& source,
                                                  unsigned programType, unsigned platform, bool& useExternal)
{
    const dynamic_array<ShaderExtPluginDesc>& plugins = Lists().shaderPlugins;
    if (!useExternal || plugins.empty())
        return false;
    Assert(output != nullptr);
    KavexShaderCompilerExtCompileRequest request = {output, source.data(), static_cast<uint32_t>(source.size()),
                                                    programType | kKavexShaderCompilerExtProgramTypeMarker, platform};
    for (size_t i = 0; i < plugins.size() && *output == nullptr; ++i)
        if ((plugins[i].shaderProgramMask & programType) != 0)
            plugins[i].eventFunction(kKavexShaderCompilerExtEventCompileGPUProgram, &request);
    useExternal = *output != nullptr;
    return useExternal;
}

void RemoveExtensionPluginsOf(void* handle)
{
    Assert(Thread::CurrentThreadIsMainThread());
    ExtensionPluginLists& lists = Lists();
    for (size_t i = lists.renderingPlugins.size(); i-- > 0;)
        if (lists.renderingPlugins[i].handle == handle)
            lists.renderingPlugins.erase(lists.renderingPlugins.begin() + i);
    for (size_t i = lists.shaderPlugins.size(); i-- > 0;)
        if (lists.shaderPlugins[i].handle == handle)
            lists.shaderPlugins.erase(lists.shaderPlugins.begin() + i);
    // Two plugins may reserve the same keyword: the union is rebuilt from
    // those that stay rather than clearing the closed one's bits.
    lists.shaderPluginConfig.m_ReservedKeywords.Reset();
    lists.shaderPluginConfig.m_GPUProgramCompilerMask = 0;
    lists.shaderPluginConfig.m_ShaderProgramMask = 0;
    for (size_t i = 0; i < lists.shaderPlugins.size(); ++i)
    {
        lists.shaderPluginConfig.m_ReservedKeywords.Union(lists.shaderPlugins[i].reservedKeywords);
        lists.shaderPluginConfig.SetGPUProgramCompilerMask(lists.shaderPlugins[i].gpuProgramCompilerMask);
        lists.shaderPluginConfig.SetShaderProgramMask(lists.shaderPlugins[i].shaderProgramMask);
    }
}

void ClearExtensionPluginsForTests()
{
    ExtensionPluginLists& lists = Lists();
    lists.renderingPlugins.clear();
    lists.shaderPlugins.clear();
    lists.shaderPluginConfig.m_ReservedKeywords.Reset();
    lists.shaderPluginConfig.m_GPUProgramCompilerMask = 0;
    lists.shaderPluginConfig.m_ShaderProgramMask = 0;
}
