#include "Runtime/Misc/PlayerSettings.h"
