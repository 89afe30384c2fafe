#include "BlitOperations/BlitOperations.h"
#include "Runtime/Testing/Testing.h"
