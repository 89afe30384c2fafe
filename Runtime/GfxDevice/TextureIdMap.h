#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The process's map from texture identifiers to the native textures the
// concrete device made for them, which plugins and devices look up. It
// exists from the main device's installation (Initialize) until the
// device's destruction (Cleanup); using it outside that span is a fault.
// Every access holds a spin lock, so any thread may use it (the main
// thread, the render thread, plugin threads).
class TextureIdMap
{
public:
    // Nothing when the map exists already.
    static void Initialize();
    static void Cleanup();
    static bool IsInitialized();
    // Stores the native texture of an identifier, replacing what it had.
    static void UpdateTexture(TextureID texture, intptr_t nativeTexture);
    // Forgets the identifier; nothing when it has no entry.
    static void RemoveTexture(TextureID texture);
    // The native texture of an identifier, 0 when it has none.
    static intptr_t QueryNativeTexture(TextureID texture);
    static size_t GetTextureCount();

    // Robert Jenkins' 32-bit integer hash.
    struct TextureIDHashFunctor
    {
        size_t operator()(TextureID texture) const;
    };
};
