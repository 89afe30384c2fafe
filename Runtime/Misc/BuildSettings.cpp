#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/Utilities/Word.h"

Hash128 BuildSettings::GetHashOfType(const Kavex::Type*) const
{
    return Hash128();
}

Hash128 BuildSettings::GetHashOfScript(const Hash128&) const
{
    return Hash128();
}

core::string BuildSettings::ConvertDisplayScenePathByLayout(const core::string& displayPath)
{
    core::string path(displayPath);
    if (!BeginsWithCaseInsensitive(path, "assets/"))
        path = core::string("Assets/") + path;
    if (!EndsWithCaseInsensitive(path, ".kavex"))
        path += ".kavex";
    return path;
}
