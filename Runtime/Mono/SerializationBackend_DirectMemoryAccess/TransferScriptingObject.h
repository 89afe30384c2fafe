#pragma once

#include <cstdint>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"

template<bool kSwap>
class StreamedBinaryRead;
template<bool kSwap>
class StreamedBinaryWrite;
class SafeBinaryRead;
class GenerateTypeTreeTransfer;
class RemapPPtrTransfer;
class JSONRead;
class JSONWrite;
class MonoScriptCache;

// Transfers the serialized fields of `object` (of class `klass`) with
// `transfer`, through the class's command queue for the transfer's
// signature: the one cached on `scriptCache` (built on first use), or one
// built for this call when `scriptCache` is null or has none. `object` is
// the live instance; reading transfers store into its memory directly.
//
// Instantiated for StreamedBinaryRead<false>, StreamedBinaryRead<true>,
// StreamedBinaryWrite<false>, SafeBinaryRead, GenerateTypeTreeTransfer,
// RemapPPtrTransfer, JSONRead and JSONWrite.
template<class TransferFunction>
void TransferScriptingObject(TransferFunction& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             const MonoScriptCache* scriptCache);

template<>
TransferRequestSignature TransferRequestSignature::For<StreamedBinaryRead<false>>(uint32_t);
template<>
TransferRequestSignature TransferRequestSignature::For<StreamedBinaryRead<true>>(uint32_t);
template<>
TransferRequestSignature TransferRequestSignature::For<StreamedBinaryWrite<false>>(uint32_t);
template<>
TransferRequestSignature TransferRequestSignature::For<SafeBinaryRead>(uint32_t);
template<>
TransferRequestSignature TransferRequestSignature::For<GenerateTypeTreeTransfer>(uint32_t);
template<>
TransferRequestSignature TransferRequestSignature::For<RemapPPtrTransfer>(uint32_t);
template<>
TransferRequestSignature TransferRequestSignature::For<JSONRead>(uint32_t);
template<>
TransferRequestSignature TransferRequestSignature::For<JSONWrite>(uint32_t);

// The handler tables of the transfer kinds, each defined beside its
// handlers.
template<>
void InitializeTransferFunctionScriptingTraitsFor<StreamedBinaryRead<false>>(TransferFunctionScriptingTraits&);
template<>
void InitializeTransferFunctionScriptingTraitsFor<StreamedBinaryRead<true>>(TransferFunctionScriptingTraits&);
template<>
void InitializeTransferFunctionScriptingTraitsFor<StreamedBinaryWrite<false>>(TransferFunctionScriptingTraits&);
template<>
void InitializeTransferFunctionScriptingTraitsFor<SafeBinaryRead>(TransferFunctionScriptingTraits&);
template<>
void InitializeTransferFunctionScriptingTraitsFor<GenerateTypeTreeTransfer>(TransferFunctionScriptingTraits&);
template<>
void InitializeTransferFunctionScriptingTraitsFor<RemapPPtrTransfer>(TransferFunctionScriptingTraits&);
