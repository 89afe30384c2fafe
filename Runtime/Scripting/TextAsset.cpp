#include "Runtime/Scripting/TextAsset.h"

#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(TextAsset, 49, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(TextAsset);

TextAsset::TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Script(kMemString) {}

TextAsset::~TextAsset() {}

void TextAsset::SetText(const core::string& text)
{
    m_Script = text;
}

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A text asset references nothing: the remapper has no field to visit.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // The string aligns itself after its characters.
        transfer.Transfer(m_Script, "m_Script", kMetaHidden | kMetaDontAnimate);
    }
}
