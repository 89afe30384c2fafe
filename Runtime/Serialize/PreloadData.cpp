#include "Runtime/Serialize/PreloadData.h"

#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_REGISTER_ATTRIBUTES(PreloadData, (HasNoReferencesAttribute()));
KAVEX_IMPLEMENT_REGISTER_CLASS(PreloadData, 150, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(PreloadData);

void PreloadData::GetInstanceIDArray(dynamic_array<int>& out) const
{
    out.resize_uninitialized(m_Assets.size());
    for (size_t i = 0; i < m_Assets.size(); ++i)
        out[i] = m_Assets[i].GetInstanceID();
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Names and bundle names hold no references: the remapper visits only
    // the list.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Assets, "m_Assets");
        return;
    }
    else
    {
        transfer.Transfer(m_Assets, "m_Assets");
        transfer.Align();
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Align();
    }
}
