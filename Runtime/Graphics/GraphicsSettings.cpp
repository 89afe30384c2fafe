#include "Runtime/Graphics/GraphicsSettings.h"

#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(GraphicsSettings, 30, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings);

template<class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
