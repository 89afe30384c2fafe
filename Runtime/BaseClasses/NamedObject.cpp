#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"

#include <cstring>

#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_CORE_CLASS(NamedObject, 130, kTypeIsAbstract);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(NamedObject);

NamedObject::NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

NamedObject::~NamedObject()
{
    ThreadedCleanup();
}

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Through a plain string: the stored form is the string's, and a
        // reader assigns only when the text changed.
        core::string name(m_Name.c_str(), kMemString);
        transfer.Transfer(name, "m_Name", kMetaHidden);
        if (transfer.IsReading() && strcmp(name.c_str(), m_Name.c_str()) != 0)
            m_Name.assign(name.c_str(), kMemString);
    }
}
