#include "Runtime/Mono/MonoBehaviour.h"
