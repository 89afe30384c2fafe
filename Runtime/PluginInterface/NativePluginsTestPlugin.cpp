// A native plugin for the tests. It writes what it is told into the host's
// journal, a function the player exports (it is linked with -rdynamic) and
// the loader binds when the library opens, so the journal outlives the
// library. One source, four variants: which entry points it exports is
// chosen when it is built.

#include <cstdio>

#include "Runtime/PluginInterface/IKavexGraphics.h"
#include "Runtime/PluginInterface/IKavexInterface.h"
#include "Runtime/PluginInterface/IKavexRenderingExtensions.h"
#include "Runtime/PluginInterface/IKavexShaderCompilerAccess.h"

#define KAVEX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" void KavexTestJournalAppend(const char* line);

namespace
{
int g_AudioDefinitions = 0;

void Note(const char* format, int a = 0, int b = 0, int c = 0)
{
    char text[128];
    const int used = snprintf(text, sizeof(text), "%s:", KAVEX_TEST_PLUGIN_NAME);
    snprintf(text + used, sizeof(text) - used, format, a, b, c);
    KavexTestJournalAppend(text);
}
} // namespace

#if KAVEX_TEST_PLUGIN_FULL
KAVEX_PLUGIN_EXPORT void KavexPluginLoad(IKavexInterfaces* interfaces)
{
    Note("load graphics=%d", interfaces->Get<IKavexGraphics>() != nullptr);
}

KAVEX_PLUGIN_EXPORT void KavexPluginUnload()
{
    Note("unload");
}

KAVEX_PLUGIN_EXPORT int KavexGetAudioEffectDefinitions(void*** definitions)
{
    *definitions = reinterpret_cast<void**>(&g_AudioDefinitions);
    return 3;
}

KAVEX_PLUGIN_EXPORT void KavexRenderingExtEvent(KavexRenderingExtEventType event, void*)
{
    Note("ext event %d", event);
}

KAVEX_PLUGIN_EXPORT bool KavexRenderingExtQuery(KavexRenderingExtQueryType)
{
    return true;
}

KAVEX_PLUGIN_EXPORT void KavexShaderCompilerExtEvent(KavexShaderCompilerExtEventType event, void* data)
{
    if (event == kKavexShaderCompilerExtEventPluginConfigure)
        static_cast<IKavexShaderCompilerExtPluginConfigure*>(data)->ReserveKeyword("KAVEX_TEST_NATIVE_PLUGIN");
}
#endif

#if KAVEX_TEST_PLUGIN_FULL || KAVEX_TEST_PLUGIN_DEVICEONLY
KAVEX_PLUGIN_EXPORT void KavexSetGraphicsDevice(void* device, int renderer, int eventType)
{
    Note("device %d,%d,%d", device != nullptr, renderer, eventType);
}
#endif

#if KAVEX_TEST_PLUGIN_FULL || KAVEX_TEST_PLUGIN_RENDERONLY
KAVEX_PLUGIN_EXPORT void KavexRenderEvent(int eventId)
{
    Note("render %d", eventId);
}
#endif
