#pragma once

// Native plugins that the build asks to load before anything else uses
// them. Called once the global managers are loaded (the start-up runs the
// "initializedPreloadedPlugins" callbacks). This player loads no native
// plugins yet, so the list the build settings name is not acted on.
void PluginsInitializePreloadedPlugins();
