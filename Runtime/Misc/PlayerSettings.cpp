#include "Runtime/Misc/PlayerSettings.h"

PlayerSettings::PlayerSettings() : companyName("DefaultCompany"), productName("DefaultProduct") {}

PlayerSettings& GetPlayerSettings()
{
    static PlayerSettings settings;
    return settings;
}
