#pragma once

#include <string>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"

// Bundles built in memory, over the persistent manager's in-memory files
// (the bundles and the files are forgotten at the end of the test).
struct AssetBundleFixture : PersistentManagerFileFixture
{
    // A bundle registered with nothing, named `name`, holding nothing.
    AssetBundle* MakeBundle(const char* name)
    {
        AssetBundle* bundle = Make<AssetBundle>();
        bundle->m_AssetBundleName = name;
        return bundle;
    }

    static AssetBundle::AssetInfo Info(int preloadIndex, int preloadSize, int instanceID)
    {
        AssetBundle::AssetInfo info;
        info.preloadIndex = preloadIndex;
        info.preloadSize = preloadSize;
        info.asset = PPtr<Object>(instanceID);
        return info;
    }

    // "key:preloadIndex:preloadSize:asset" per entry, separated by spaces.
    static std::string DescribeRange(const AssetBundle::range& range)
    {
        std::string out;
        for (AssetBundle::iterator it = range.first; it != range.second; ++it)
        {
            if (!out.empty())
                out += ' ';
            out += std::string(it->first.c_str()) + ":" + std::to_string(it->second.preloadIndex) + ":" +
                   std::to_string(it->second.preloadSize) + ":" + std::to_string(it->second.asset.GetInstanceID());
        }
        return out;
    }

    static std::string DescribeIDs(const dynamic_array<int>& ids)
    {
        std::string out;
        for (int id : ids)
        {
            if (!out.empty())
                out += ' ';
            out += std::to_string(id);
        }
        return out;
    }
};
