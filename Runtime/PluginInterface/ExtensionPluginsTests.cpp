#include <string>
#include <vector>

#include "Runtime/PluginInterface/ExtensionPlugins.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Stand-in plugins: each records what it was asked, the query ones answer
// as their name says.
struct ExtensionCalls
{
    std::vector<std::string> calls;
    std::vector<void*> data;
};
ExtensionCalls s_ExtensionCalls;

bool QueryYes(KavexRenderingExtQueryType query)
{
    s_ExtensionCalls.calls.push_back("yes:" + std::to_string(query));
    return true;
}
bool QueryNo(KavexRenderingExtQueryType query)
{
    s_ExtensionCalls.calls.push_back("no:" + std::to_string(query));
    return false;
}
void RenderingEvent(KavexRenderingExtEventType event, void* data)
{
    s_ExtensionCalls.calls.push_back("event:" + std::to_string(event));
    s_ExtensionCalls.data.push_back(data);
}

// Shader-compiler plugins: one that reserves a keyword and compiles program
// type 3, one that only sets masks, one that compiles everything.
void* const kCompiledProgram = reinterpret_cast<void*>(0x1234);
KavexShaderCompilerExtCompileRequest s_LastRequest;
void ReservingShaderPlugin(KavexShaderCompilerExtEventType event, void* data)
{
    s_ExtensionCalls.calls.push_back("reserving:" + std::to_string(event));
    if (event == kKavexShaderCompilerExtEventPluginConfigure)
    {
        IKavexShaderCompilerExtPluginConfigure* configure = static_cast<IKavexShaderCompilerExtPluginConfigure*>(data);
        configure->ReserveKeyword(nullptr);
        configure->ReserveKeyword("KAVEX_TEST_PLUGIN_KEYWORD");
        configure->SetGPUProgramCompilerMask(1u << 3);
        configure->SetShaderProgramMask(1u << 3);
    }
    else if (event == kKavexShaderCompilerExtEventCompileGPUProgram)
    {
        s_LastRequest = *static_cast<KavexShaderCompilerExtCompileRequest*>(data);
        *s_LastRequest.output = kCompiledProgram;
    }
}
void MasksOnlyShaderPlugin(KavexShaderCompilerExtEventType event, void* data)
{
    s_ExtensionCalls.calls.push_back("masks:" + std::to_string(event));
    if (event == kKavexShaderCompilerExtEventPluginConfigure)
    {
        static_cast<IKavexShaderCompilerExtPluginConfigure*>(data)->SetGPUProgramCompilerMask(1u << 5);
        static_cast<IKavexShaderCompilerExtPluginConfigure*>(data)->SetShaderProgramMask(1u << 5);
    }
}
void DecliningShaderPlugin(KavexShaderCompilerExtEventType event, void* data)
{
    s_ExtensionCalls.calls.push_back("declining:" + std::to_string(event));
    if (event == kKavexShaderCompilerExtEventPluginConfigure)
    {
        static_cast<IKavexShaderCompilerExtPluginConfigure*>(data)->ReserveKeyword("KAVEX_TEST_OTHER_KEYWORD");
        static_cast<IKavexShaderCompilerExtPluginConfigure*>(data)->SetShaderProgramMask(~0u);
    }
}

class ExtensionPluginsFixture
{
public:
    ExtensionPluginsFixture()
    {
        ClearExtensionPluginsForTests();
        s_ExtensionCalls = ExtensionCalls();
    }
    ~ExtensionPluginsFixture() { ClearExtensionPluginsForTests(); }

    static std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(s_ExtensionCalls.calls);
        return calls;
    }
};

void* Handle(int n)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

typedef std::vector<RenderingExtQueryFunc> QueryPlugins;
} // namespace

UNIT_TEST_SUITE(ExtensionPlugins)
{
    // (plugins' query functions, method) -> (answer, how many were asked)
    PARAMETRIC_TEST_SOURCE(RenderingExtQuery_CombinesTheAnswersByMethod, (QueryPlugins, int, bool, size_t))
    {
        testCase.WithValues(QueryPlugins(), 0, false, size_t(0));
        testCase.WithValues(QueryPlugins(), 1, false, size_t(0));
        testCase.WithValues(QueryPlugins{QueryNo, QueryNo}, 0, true, size_t(2));
        testCase.WithValues(QueryPlugins{QueryNo, QueryYes}, 0, false, size_t(2));
        testCase.WithValues(QueryPlugins{QueryYes, QueryNo}, 1, true, size_t(2));
        testCase.WithValues(QueryPlugins{QueryNo, QueryNo}, 1, false, size_t(2));
        testCase.WithValues(QueryPlugins{QueryYes, QueryYes}, 2, false, size_t(2));
        testCase.WithValues(QueryPlugins{QueryYes, nullptr}, 3, false, size_t(0));
        // A plugin with only an event function is not asked.
        testCase.WithValues(QueryPlugins{nullptr, QueryNo}, 0, true, size_t(1));
    }
    PARAMETRIC_TEST_FIXTURE(ExtensionPluginsFixture, RenderingExtQuery_CombinesTheAnswersByMethod,
                            (QueryPlugins plugins, int method, bool answer, size_t asked))
    {
        for (size_t i = 0; i < plugins.size(); ++i)
            KavexRenderingExtRegisterPlugin(Handle(static_cast<int>(i + 1)),
                                            plugins[i] == nullptr ? RenderingEvent : nullptr, plugins[i]);
        CHECK_EQUAL(answer, PluginsIssueRenderingExtQuery(kKavexRenderingExtQueryUseWholeTargetRect,
                                                          static_cast<GfxDeviceRenderingExtQueryMethod>(method)));
        const std::vector<std::string> calls = TakeCalls();
        CHECK_EQUAL(asked, calls.size());
        for (const std::string& call : calls)
            CHECK(call.find(":8") != std::string::npos);
    }

    TEST_FIXTURE(ExtensionPluginsFixture, RenderingExtRegister_WithoutFunctions_AddsNothing)
    {
        KavexRenderingExtRegisterPlugin(Handle(1), nullptr, nullptr);
        CHECK_EQUAL(0, KavexRenderingExtPluginsCount());
        for (int i = 0; i < 5; ++i)
            KavexRenderingExtRegisterPlugin(Handle(i + 2), RenderingEvent, nullptr);
        CHECK_EQUAL(5, KavexRenderingExtPluginsCount());
        CHECK(Handle(2) == GetRenderingExtPlugins()[0].handle);
        CHECK(Handle(6) == GetRenderingExtPlugins()[4].handle);
        // Grown by doubling from one.
        CHECK_EQUAL(8u, GetRenderingExtPlugins().capacity());
    }

    TEST_FIXTURE(ExtensionPluginsFixture, RenderingExtEvents_ReachEveryEventFunctionInOrder)
    {
        KavexRenderingExtRegisterPlugin(Handle(1), RenderingEvent, nullptr);
        KavexRenderingExtRegisterPlugin(Handle(2), nullptr, QueryYes);
        KavexRenderingExtRegisterPlugin(Handle(3), RenderingEvent, QueryNo);
        int eye = 1;
        PluginsIssueRenderingExtEvent(kKavexRenderingExtEventStereoEyeBegin, &eye);
        KavexRenderingExtCustomBlitParams params = {42, 0, 0, 3, 1};
        PluginsIssueRenderingExtCustomBlit(params);
        const std::vector<std::string> expected = {"event:1", "event:1", "event:6", "event:6"};
        CHECK(expected == TakeCalls());
        const std::vector<void*> data = {&eye, &eye, &params, &params};
        CHECK(data == s_ExtensionCalls.data);
    }

    TEST_FIXTURE(ExtensionPluginsFixture, ShaderExt_APluginThatReservesNoKeywordIsLeftOutMasksAndAll)
    {
        KavexShaderExtRegisterPlugin(Handle(1), MasksOnlyShaderPlugin);
        CHECK_EQUAL(0, KavexShaderCompilerExtPluginsCount());
        CHECK(!KavexShaderExtCanCompileGPUProgram(ShaderKeywordSet(), 5));
        CHECK(!KavexShaderExtIsCustomPluginVariantNeeded(5, 0));
        CHECK_EQUAL(0u, GetShaderExtPluginConfig().m_GPUProgramCompilerMask);

        KavexShaderExtRegisterPlugin(Handle(2), ReservingShaderPlugin);
        CHECK_EQUAL(1, KavexShaderCompilerExtPluginsCount());
        const std::vector<std::string> expected = {"masks:4", "reserving:4"};
        CHECK(expected == TakeCalls());
    }

    TEST_FIXTURE(ExtensionPluginsFixture, ShaderExt_ReservedKeywordsAndMasksDecideTheQuestions)
    {
        KavexShaderExtRegisterPlugin(Handle(1), ReservingShaderPlugin);
        const int keyword = keywords::Create("KAVEX_TEST_PLUGIN_KEYWORD");
        ShaderKeywordSet withKeyword, without;
        withKeyword.Enable(keyword);
        without.Enable(keywords::Create("KAVEX_TEST_UNRESERVED_KEYWORD"));
        CHECK(KavexShaderExtGetCustomKeywordsFromPlugin().IsEnabled(keyword));
        CHECK_EQUAL(1, KavexShaderExtGetCustomKeywordsFromPlugin().Count());
        CHECK(KavexShaderExtPluginKeywordsEnabled(withKeyword));
        CHECK(!KavexShaderExtPluginKeywordsEnabled(without));
        CHECK(KavexShaderExtCanCompileGPUProgram(without, 3));
        CHECK(!KavexShaderExtCanCompileGPUProgram(withKeyword, 4));
        CHECK(KavexShaderExtIsCustomPluginVariantNeeded(3, 99));
        CHECK(!KavexShaderExtIsCustomPluginVariantNeeded(2, 0));
        // Bit indices beyond the mask's 32 bits are never set.
        CHECK(!KavexShaderExtIsCustomPluginVariantNeeded(35, 0));
    }

    TEST_FIXTURE(ExtensionPluginsFixture, ShaderExt_RemovingALibraryReleasesTheKeywordsOnlyItReserved)
    {
        // Handles 1 and 3 share a keyword; handle 2 alone reserves another.
        KavexShaderExtRegisterPlugin(Handle(1), DecliningShaderPlugin);
        KavexShaderExtRegisterPlugin(Handle(2), ReservingShaderPlugin);
        KavexShaderExtRegisterPlugin(Handle(3), DecliningShaderPlugin);
        ShaderKeywordSet own, shared;
        own.Enable(keywords::Create("KAVEX_TEST_PLUGIN_KEYWORD"));
        shared.Enable(keywords::Create("KAVEX_TEST_OTHER_KEYWORD"));
        CHECK_EQUAL(2, KavexShaderExtGetCustomKeywordsFromPlugin().Count());

        struct Step
        {
            int handle;
            bool ownReserved, sharedReserved;
            int reservedCount;
            uint32_t gpuMask;
        };
        const Step steps[] = {
            {2, false, true, 1, 0u},  // the only one reserving its keyword
            {1, false, true, 1, 0u},  // handle 3 still holds the shared one
            {3, false, false, 0, 0u}, // nothing left
        };
        for (const Step& step : steps)
        {
            RemoveExtensionPluginsOf(Handle(step.handle));
            CHECK_EQUAL(step.ownReserved, KavexShaderExtPluginKeywordsEnabled(own));
            CHECK_EQUAL(step.sharedReserved, KavexShaderExtPluginKeywordsEnabled(shared));
            CHECK_EQUAL(step.reservedCount, KavexShaderExtGetCustomKeywordsFromPlugin().Count());
            CHECK_EQUAL(step.gpuMask, GetShaderExtPluginConfig().m_GPUProgramCompilerMask);
        }

        // A library that registers again reserves afresh.
        KavexShaderExtRegisterPlugin(Handle(2), ReservingShaderPlugin);
        CHECK(KavexShaderExtPluginKeywordsEnabled(own));
        CHECK(!KavexShaderExtPluginKeywordsEnabled(shared));
    }

    TEST_FIXTURE(ExtensionPluginsFixture, ShaderExt_ExternalCompilerStopsAtTheFirstPluginThatCompiles)
    {
        const dynamic_array<uint8_t> source(size_t(5), uint8_t(7));
        void* output = nullptr;
        bool useExternal = true;
        // No plugins: false, the flag as it was.
        CHECK(!KavexShaderCompilerExtInvokeExternalCompiler(&output, source, 8, 1, useExternal));
        CHECK(useExternal);

        KavexShaderExtRegisterPlugin(Handle(1), DecliningShaderPlugin);
        KavexShaderExtRegisterPlugin(Handle(2), ReservingShaderPlugin);
        KavexShaderExtRegisterPlugin(Handle(3), DecliningShaderPlugin);
        TakeCalls();
        useExternal = false;
        CHECK(!KavexShaderCompilerExtInvokeExternalCompiler(&output, source, 8, 1, useExternal));
        CHECK(TakeCalls().empty());

        useExternal = true;
        CHECK(KavexShaderCompilerExtInvokeExternalCompiler(&output, source, 8, 1, useExternal));
        CHECK(useExternal);
        CHECK(output == kCompiledProgram);
        const std::vector<std::string> expected = {"declining:2", "reserving:2"};
        CHECK(expected == TakeCalls());
        CHECK_EQUAL(8u | kKavexShaderCompilerExtProgramTypeMarker, s_LastRequest.programType);
        CHECK_EQUAL(5u, s_LastRequest.sourceSize);
        CHECK(s_LastRequest.source == source.data());
        CHECK_EQUAL(1u, s_LastRequest.platform);

        // Nobody whose mask matches compiles: false, and the flag says so.
        output = nullptr;
        useExternal = true;
        CHECK(!KavexShaderCompilerExtInvokeExternalCompiler(&output, source, 1u << 4, 1, useExternal));
        CHECK(!useExternal);
    }
}
