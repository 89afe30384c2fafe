#include "Runtime/Misc/Plugins.h"

void PluginsInitializePreloadedPlugins() {}
