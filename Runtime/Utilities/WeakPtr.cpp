#include "Runtime/Utilities/WeakPtr.h"

volatile int WeakPtrSharedData::s_GlobalCountBase = 0;
