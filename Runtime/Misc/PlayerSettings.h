#pragma once

#include "Runtime/Core/Containers/String.h"

// The player settings, as far as the engine reads them before the settings
// manager exists: the names the game was built with, which name the
// application's own data folders. Main thread only.
class PlayerSettings
{
public:
    PlayerSettings();

    core::string companyName; // "DefaultCompany" until the game's settings say otherwise
    core::string productName; // "DefaultProduct" until the game's settings say otherwise
};

// The process's player settings; always exists.
PlayerSettings& GetPlayerSettings();
