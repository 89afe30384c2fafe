#pragma once

#include "Runtime/Jobs/AtomicSafetyHandle.h"

// KavexEngine.AtomicSafetyHandle's nine calls: the safety handles that guard
// native containers shared with jobs. The handle crosses by reference as
// the native record (16 bytes: the version word's address and the version,
// padded). Create and Release are main-thread calls; the other seven run on
// any thread, since jobs and finalizers use them, and touch only the handle
// and its node. A failed check raises an InvalidOperationException in the
// script that asked.
void AtomicSafetyHandle_CUSTOM_Create_Injected(AtomicSafetyHandle* handle);
void AtomicSafetyHandle_CUSTOM_Release_Injected(AtomicSafetyHandle* handle);
void AtomicSafetyHandle_CUSTOM_PrepareUndisposable(AtomicSafetyHandle* handle);
void AtomicSafetyHandle_CUSTOM_UseSecondaryVersion(AtomicSafetyHandle* handle);
void AtomicSafetyHandle_CUSTOM_BumpSecondaryVersion(AtomicSafetyHandle* handle);
void AtomicSafetyHandle_CUSTOM_EnforceAllBufferJobsHaveCompletedAndRelease_Injected(AtomicSafetyHandle* handle);
void AtomicSafetyHandle_CUSTOM_CheckReadAndThrowNoEarlyOut_Injected(AtomicSafetyHandle* handle);
void AtomicSafetyHandle_CUSTOM_CheckWriteAndThrowNoEarlyOut_Injected(AtomicSafetyHandle* handle);
void AtomicSafetyHandle_CUSTOM_CheckDeallocateAndThrow_Injected(AtomicSafetyHandle* handle);
