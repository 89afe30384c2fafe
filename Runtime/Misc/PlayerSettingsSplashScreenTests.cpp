#include "Runtime/Misc/PlayerSettingsSplashScreen.h"
