#include "Runtime/Misc/Plugins.h"

namespace
{
// Zero-initialised, so an installer running from a static constructor of
// another unit finds it ready.
PreloadedPluginsLoader s_PreloadedPluginsLoader;
} // namespace

void PluginsInitializePreloadedPlugins()
{
    if (s_PreloadedPluginsLoader != nullptr)
        s_PreloadedPluginsLoader();
}

PreloadedPluginsLoader SetPreloadedPluginsLoader(PreloadedPluginsLoader loader)
{
    const PreloadedPluginsLoader previous = s_PreloadedPluginsLoader;
    s_PreloadedPluginsLoader = loader;
    return previous;
}
