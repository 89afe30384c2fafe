#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

PlayerLoopCallbacks gPlayerLoopCallbacks;
