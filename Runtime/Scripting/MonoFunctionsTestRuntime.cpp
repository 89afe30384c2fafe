// A stand-in runtime library for the binding's tests: it exports every
// entry point name as an empty function. The variants that lack a name hide
// it with a version script, so the same source serves all of them. Nothing
// calls these functions.
#define DO_API(ret, name, params) \
    extern "C" __attribute__((visibility("default"))) void name() {}
#include "Runtime/Scripting/MonoFunctionList.h"
#undef DO_API
