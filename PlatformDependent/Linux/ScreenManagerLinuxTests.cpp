#include "Runtime/Testing/Testing.h"
