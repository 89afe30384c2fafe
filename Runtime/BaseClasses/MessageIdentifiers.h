#pragma once

#include "Runtime/BaseClasses/MessageIdentifier.h"

// The engine's message constants (kTransformChanged, kEnterTrigger, ...),
// defined in one place until the subsystems that send them exist. The rows,
// with names, options and parameter types, are in MessageIdentifierList.h.
#define KAVEX_MESSAGE(constant, name, options, parameterType, scriptParameterName) \
    extern const MessageIdentifier constant;
#include "Runtime/BaseClasses/MessageIdentifierList.h"
#undef KAVEX_MESSAGE
