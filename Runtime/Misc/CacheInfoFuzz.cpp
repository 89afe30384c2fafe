// libFuzzer target over the readers of the bundle cache's information
// files and of the names that downloads bring: no input may crash them,
// allocate beyond its own size or yield a relative path that leaves the
// cache folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string text(reinterpret_cast<const char*>(data), size);

    int64_t expiration = 0, second = 0;
    Cache::ParseCacheInfo(text, expiration, second);

    long time = 0;
    std::vector<core::string> files;
    if (CachingManager::ParseInfoFile(text, &time, &files) && files.size() > size)
        abort();
    CachingManager::ParseInfoFile(text, nullptr, nullptr);
    if (CachingManager::IsOwnInfoText(text))
        for (const core::string& name : files)
            if (Cache::CleanLastPathComponent(name) != name)
                abort();

    // The same bytes as a download's URL and as its bundle name.
    const core::string relative = Cache::URLToCachePath(text, text, Hash128(1u, 2u, 3u, 4u));
    if (!relative.empty() && !Cache::IsSafeRelativePath(relative))
        abort();
    const core::string fromUrl = Cache::URLToCachePath(text, core::string(), Hash128());
    if (!fromUrl.empty() && !Cache::IsSafeRelativePath(fromUrl))
        abort();
    return 0;
}
