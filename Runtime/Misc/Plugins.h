#pragma once

// Native plugins that the build asks to load before anything else uses
// them. Called once the settings managers are loaded (the start-up runs the
// "initializedPreloadedPlugins" callbacks, where the build settings put
// this). The loading itself belongs to the player's native-plugin layer,
// above this one, which installs it at program start; without it (programs
// that link only the lower layers) nothing is loaded.
void PluginsInitializePreloadedPlugins();

// Installs the function that loads the build's preloaded plugins; null
// uninstalls. Returns the previous one.
typedef void (*PreloadedPluginsLoader)();
PreloadedPluginsLoader SetPreloadedPluginsLoader(PreloadedPluginsLoader loader);
