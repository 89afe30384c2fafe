#include "Runtime/File/ApplicationDataPaths.h"

#include <cctype>
#include <cstdlib>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/SelectDataFolder.h"
#include "Runtime/Misc/SystemInfoFolders.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const char* const kDefaultCompanyName = "DefaultCompany";
const char* const kDefaultProductName = "DefaultProduct";

struct ApplicationNames
{
    core::string company{kDefaultCompanyName};
    core::string product{kDefaultProductName};
};

ApplicationNames& GetApplicationNames()
{
    static ApplicationNames names;
    return names;
}

// Where earlier layouts kept the persistent data, under the home folder.
const char* const kOlderPersistentBase = ".cache/kavex3d";

bool IsPlainNameCharacter(char c)
{
    // Not through the C library for bytes from 128 on: they count as odd
    // whatever the locale says.
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte != 0 && byte < 128 && (isalnum(byte) || isspace(byte));
}

// Every character is judged as it stands in the name, never as replaced.
core::string RewriteForFolderName(const core::string& name)
{
    const char* text = name.c_str();
    core::string result;
    for (size_t i = 0; i < name.size(); ++i)
        result += (i > 0 && !IsPlainNameCharacter(text[i - 1])) ? '_' : text[i];
    return result;
}

// The folder of the current layout under the base, created with its
// parents when no layout's folder exists yet.
core::string FindOrCreateApplicationFolder(const core::string& base)
{
    core::string folder;
    if (GetApplicationSpecificDataPathAppendix(base, folder))
        return folder;
    return CreateDirectoryRecursive(folder) ? folder : core::string();
}
} // namespace

void SetApplicationCompanyAndProductNames(const core::string& company, const core::string& product)
{
    ApplicationNames& names = GetApplicationNames();
    names.company = company.empty() ? core::string(kDefaultCompanyName) : company;
    names.product = product.empty() ? core::string(kDefaultProductName) : product;
}

const core::string& GetApplicationCompanyName()
{
    return GetApplicationNames().company;
}

const core::string& GetApplicationProductName()
{
    return GetApplicationNames().product;
}

core::string GetAppDataPath()
{
    return GetFileSystem().GetApplicationContentsPath();
}

core::string GetStreamingAssetsPath()
{
    return AppendPathName(SelectDataFolder(), "StreamingAssets");
}

core::string GetApplicationSpecificDataPathAppendixForVersion(PathVersion version)
{
    if (version != kPathVersionCompanyAndProduct)
        return systeminfo::GetBundleIdentifier();
    return AppendPathName(RewriteForFolderName(GetApplicationCompanyName()),
                          RewriteForFolderName(GetApplicationProductName()));
}

bool GetApplicationSpecificDataPathAppendix(const core::string& base, core::string& out)
{
    const PathVersion tried[] = {kPathVersionCompanyAndProduct, kPathVersionIdentifier1, kPathVersionIdentifier2};
    for (PathVersion version : tried)
    {
        out = AppendPathName(base, GetApplicationSpecificDataPathAppendixForVersion(version));
        if (IsDirectoryCreated(out))
            return true;
    }
    out = AppendPathName(base, GetApplicationSpecificDataPathAppendixForVersion(kPathVersionIdentifier));
    return false;
}

core::string GetPersistentDataPathApplicationSpecific()
{
    const core::string base = systeminfo::GetPersistentDataPath();
    if (base.empty())
        return base;

    const char* home = getenv("HOME");
    if (home != nullptr && home[0] != '\0')
    {
        core::string older;
        if (GetApplicationSpecificDataPathAppendix(AppendPathName(home, kOlderPersistentBase), older) ||
            IsDirectoryCreated(older))
            return older;
    }
    return FindOrCreateApplicationFolder(base);
}

core::string GetTemporaryCachePathApplicationSpecific()
{
    const core::string base = systeminfo::GetTemporaryCachePath();
    if (base.empty())
        return base;
    return FindOrCreateApplicationFolder(base);
}

core::string GetDefaultApplicationIdentifierForCacheForVersion(PathVersion version)
{
    if (version != kPathVersionCompanyAndProduct)
        return systeminfo::GetBundleIdentifier();
    return AppendPathName("Kavex", GetApplicationCompanyName() + "_" + GetApplicationProductName());
}

core::string GetDefaultApplicationIdentifierForCache()
{
    const core::string byName = GetDefaultApplicationIdentifierForCacheForVersion(kPathVersionCompanyAndProduct);
    if (IsDirectoryCreated(byName))
        return byName;
    const core::string older = GetDefaultApplicationIdentifierForCacheForVersion(kPathVersionIdentifier1);
    if (IsDirectoryCreated(older))
        return older;
    return GetDefaultApplicationIdentifierForCacheForVersion(kPathVersionIdentifier);
}
