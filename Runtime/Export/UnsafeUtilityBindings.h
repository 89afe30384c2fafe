#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

// KavexEngine.UnsafeUtility's five calls: raw native memory for the
// scripts' native containers. No thread check: scripts call them from job
// threads too. The per-thread temporary allocator serves the calling
// thread; the job and persistent allocators are thread-safe.
//
// Pointers are the script's own: the calls cannot tell a bad one and use
// them as given. Sizes and alignments are checked, since a negative size
// would otherwise become an enormous one.

// The allocators a script names (NativeCollection::Allocator).
enum NativeCollectionAllocator : int32_t
{
    kNativeAllocatorInvalid = 0,
    kNativeAllocatorNone = 1,
    kNativeAllocatorTemp = 2,
    kNativeAllocatorTempJob = 3,
    kNativeAllocatorPersistent = 4
};

// A block of `size` bytes aligned to `alignment` (a power of two) from the
// allocator; null for any other allocator, and, with an error logged, for a
// negative size or an alignment that is not a power of two. Persistent
// blocks are counted under the "NativeArray" root, made on the first call.
void* UnsafeUtility_CUSTOM_Malloc(int size, int alignment, int allocator);
// Gives a block back to the allocator it came from; nothing for another
// allocator or null.
void UnsafeUtility_CUSTOM_Free(void* memory, int allocator);
// Copies `size` bytes; the regions may overlap. A negative size logs an
// error and copies nothing.
void UnsafeUtility_CUSTOM_MemCpy(void* destination, void* source, int size);
// The unboxed size of the structure type; a null type raises an
// ArgumentNullException.
int UnsafeUtility_CUSTOM_SizeOfStruct(ScriptingSystemTypeObjectPtr type);
// Logs the message as an error without a stack trace, attributed to the
// file and line the script names (null strings give empty text).
void UnsafeUtility_CUSTOM_LogError(ScriptingStringPtr message, ScriptingStringPtr fileName, int line);
