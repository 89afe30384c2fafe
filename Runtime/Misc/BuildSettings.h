#pragma once

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Hash128.h"

namespace Kavex
{
class Type;
}

// The settings the player was built with, as far as asset bundles ask for
// them; GetBuildSettings() (ManagerContext.h) answers the manager of its
// slot. This form knows no type or script hashes and no scene list: the
// hashes are all zero, and display scene paths map by the stored layout
// alone. While the class is stripped its slot stays empty, so callers fall
// back to the static form of the mapping.
class BuildSettings
{
public:
    // The hash of a native class as built into the player; all zero when
    // unknown.
    Hash128 GetHashOfType(const Kavex::Type* type) const;
    // The hash of a script class; all zero when unknown.
    Hash128 GetHashOfScript(const Hash128& scriptID) const;
    // The stored path of a scene given as users see it: "Levels/Forest"
    // becomes "Assets/Levels/Forest.kavex"; the folder and the extension
    // are added only when missing (compared ignoring letter case).
    core::string ConvertDisplayScenePathToScenePath(const core::string& displayPath) const
    {
        return ConvertDisplayScenePathByLayout(displayPath);
    }
    static core::string ConvertDisplayScenePathByLayout(const core::string& displayPath);
};
