#include "Runtime/GfxDevice/TextureIdMap.h"

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
// The keys the map keeps for its empty and erased buckets: never handed
// out as identifiers.
const uint32_t kTextureIdMapEmptyKey = 0xFFFFFFFFu;   // -1
const uint32_t kTextureIdMapDeletedKey = 0xFFFFFFFEu; // -2

typedef google::dense_hash_map<TextureID, intptr_t, TextureIdMap::TextureIDHashFunctor> TextureMap;

TextureMap* s_Textures = nullptr;
// 0 free, 1 taken.
volatile Kavex::atomic_word s_TexturesLock = 0;

class TextureIdMapLock
{
public:
    TextureIdMapLock()
    {
        Kavex::atomic_word expected = 0;
        while (!Kavex::atomic_compare_exchange_weak_explicit(&s_TexturesLock, &expected, 1, Kavex::memory_order_acquire,
                                                             Kavex::memory_order_relaxed))
        {
            expected = 0;
            Kavex::AtomicPause();
        }
    }
    ~TextureIdMapLock() { Kavex::atomic_store_explicit(&s_TexturesLock, 0, Kavex::memory_order_release); }
    TextureIdMapLock(const TextureIdMapLock&) = delete;
    TextureIdMapLock& operator=(const TextureIdMapLock&) = delete;
};
} // namespace

size_t TextureIdMap::TextureIDHashFunctor::operator()(TextureID texture) const
{
    return core::jenkins_int_hash()(static_cast<int>(texture.m_ID));
}

void TextureIdMap::Initialize()
{
    TextureIdMapLock lock;
    if (s_Textures != nullptr)
        return;
    s_Textures = KAVEX_NEW(TextureMap, kMemRenderer)();
    s_Textures->set_empty_key(TextureID(kTextureIdMapEmptyKey));
    s_Textures->set_deleted_key(TextureID(kTextureIdMapDeletedKey));
}

void TextureIdMap::Cleanup()
{
    TextureIdMapLock lock;
    KAVEX_DELETE(s_Textures, kMemRenderer);
    s_Textures = nullptr;
}

bool TextureIdMap::IsInitialized()
{
    TextureIdMapLock lock;
    return s_Textures != nullptr;
}

void TextureIdMap::UpdateTexture(TextureID texture, intptr_t nativeTexture)
{
    TextureIdMapLock lock;
    AssertMsg(s_Textures != nullptr, "a texture registered outside the texture id map's life");
    // The map's own keys would corrupt it.
    if (s_Textures == nullptr || texture.m_ID == kTextureIdMapEmptyKey || texture.m_ID == kTextureIdMapDeletedKey)
        return;
    (*s_Textures)[texture] = nativeTexture;
}

void TextureIdMap::RemoveTexture(TextureID texture)
{
    TextureIdMapLock lock;
    if (s_Textures == nullptr || texture.m_ID == kTextureIdMapEmptyKey || texture.m_ID == kTextureIdMapDeletedKey)
        return;
    s_Textures->erase(texture);
}

intptr_t TextureIdMap::QueryNativeTexture(TextureID texture)
{
    TextureIdMapLock lock;
    if (s_Textures == nullptr || texture.m_ID == kTextureIdMapEmptyKey || texture.m_ID == kTextureIdMapDeletedKey)
        return 0;
    const TextureMap::const_iterator found = s_Textures->find(texture);
    return found != s_Textures->end() ? found->second : 0;
}

size_t TextureIdMap::GetTextureCount()
{
    TextureIdMapLock lock;
    return s_Textures != nullptr ? s_Textures->size() : 0;
}
