#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/PropertyName.h"

// Two small groups: PropertyNameUtils' one call (a name to its PropertyName
// id, the CRC-32 of its UTF-8 bytes), and the Utils group's four (Hash128
// parsed from and printed to text, a line to the console log, and the
// global event queue this player does not have). Main thread, except the
// log writer, which any thread may call.

// "KavexEngine.PropertyNameUtils::PropertyNameFromString_Injected": 0 for a
// null or empty name.
void PropertyNameUtils_CUSTOM_PropertyNameFromString_Injected(ScriptingStringPtr name, PropertyName* result);

// "KavexEngine.Hash128::INTERNAL_CALL_Parse": byte i from the hexadecimal
// digits 2i and 2i+1, for the whole pairs the text holds (at most 16).
void Hash128_CUSTOM_INTERNAL_CALL_Parse(ScriptingStringPtr hashString, Hash128* result);
// "KavexEngine.Hash128::Internal_Hash128ToString": the 16 bytes of the four
// words in memory order as 32 lower-case hexadecimal digits.
ScriptingStringPtr Hash128_CUSTOM_Internal_Hash128ToString(uint32_t u32_0, uint32_t u32_1, uint32_t u32_2,
                                                           uint32_t u32_3);
// "KavexEngine.KavexLogWriter::WriteStringToKavexLog": any thread; a null
// string writes nothing.
void KavexLogWriter_CUSTOM_WriteStringToKavexLog(ScriptingStringPtr text);
// "KavexEngine.KavexEventQueueSystem::INTERNAL_CALL_GetGlobalEventQueue":
// always null.
void KavexEventQueueSystem_CUSTOM_INTERNAL_CALL_GetGlobalEventQueue(void** result);
