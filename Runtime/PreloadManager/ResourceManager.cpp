#include "Runtime/PreloadManager/ResourceManager.h"

#include <algorithm>
#include <cctype>

namespace
{
core::string LowerCasePath(const core::string& path)
{
    core::string lower(path);
    for (size_t i = 0; i < lower.size(); ++i)
        lower.at(i) = static_cast<char>(tolower(static_cast<unsigned char>(lower.at(i))));
    return lower;
}

// The entry path lies at or below `path`.
bool IsAtOrBelow(const core::string& entry, const core::string& path)
{
    if (entry.size() < path.size() || entry.compare(0, path.size(), path) != 0)
        return false;
    return entry.size() == path.size() || entry.at(path.size()) == '/';
}
} // namespace

ResourceManager::ResourceManager() : m_Entries(kMemResource) {}

void ResourceManager::AddResource(const core::string& path, int instanceID)
{
    const Entry entry = {LowerCasePath(path), instanceID};
    dynamic_array<Entry>::iterator at = std::upper_bound(
        m_Entries.begin(), m_Entries.end(), entry, [](const Entry& a, const Entry& b) { return a.path < b.path; });
    m_Entries.insert(at, 1, entry);
}

void ResourceManager::AddDependency(int instanceID, int dependency)
{
    m_Dependencies.insert(std::make_pair(instanceID, dependency));
}

void ResourceManager::Clear()
{
    m_Entries.clear();
    m_Dependencies.clear();
}

ResourceManager::range ResourceManager::GetPathRange(const core::string& path) const
{
    const core::string lower = LowerCasePath(path);
    const_iterator first =
        std::lower_bound(m_Entries.begin(), m_Entries.end(), lower,
                         [](const Entry& entry, const core::string& key) { return entry.path < key; });
    const_iterator last = first;
    while (last != m_Entries.end() && IsAtOrBelow(last->path, lower))
        ++last;
    return range(first, last);
}

ResourceManager::range ResourceManager::GetAll() const
{
    return range(m_Entries.begin(), m_Entries.end());
}

void ResourceManager::FindDependencies(int instanceID, dynamic_array<int>& out) const
{
    dynamic_array<int> pending(kMemTempAlloc);
    pending.push_back(instanceID);
    while (!pending.empty())
    {
        const int id = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (std::find(out.begin(), out.end(), id) != out.end())
            continue;
        out.push_back(id);
        typedef std::multimap<int, int>::const_iterator DependencyIterator;
        std::pair<DependencyIterator, DependencyIterator> dependencies = m_Dependencies.equal_range(id);
        // Pushed last to first, so that they are walked in recorded order.
        const size_t firstPending = pending.size();
        for (DependencyIterator it = dependencies.first; it != dependencies.second; ++it)
            pending.push_back(it->second);
        std::reverse(pending.begin() + firstPending, pending.end());
    }
}

ResourceManager& GetPlayerResources()
{
    static ResourceManager* manager = KAVEX_NEW(ResourceManager, kMemResource)();
    return *manager;
}
