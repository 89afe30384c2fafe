#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of the script class TextAsset (core module): its
// content as text and as bytes, and the native asset of a text asset that a
// script creates. Each call passes the main-thread check first.

// "KavexEngine.TextAsset::get_text": the content read as zero-terminated
// UTF-8, so the text ends at the first zero byte; text that is not
// well-formed UTF-8 reads as the empty string, never null. A wrapper
// without its native asset raises a NullReferenceException.
ScriptingStringPtr TextAsset_Get_Custom_PropText(ScriptingObjectPtr self);
// "KavexEngine.TextAsset::get_bytes": a new byte[] holding a copy of every
// byte of the content, zeros included. Raises as get_text does.
ScriptingArrayPtr TextAsset_Get_Custom_PropBytes(ScriptingObjectPtr self);
// "KavexEngine.TextAsset::Internal_CreateTextAsset": gives a text asset made
// with `new TextAsset()` an empty native asset tied to it. A wrapper that
// already has its native asset (one the engine made) keeps it.
void TextAsset_CUSTOM_Internal_CreateTextAsset(ScriptingObjectPtr self);

// Adds the calls to the internal-call table; RegisterAllInternalCalls
// does it before it hands the table to the runtime.
void ExportTextAssetBindings();
