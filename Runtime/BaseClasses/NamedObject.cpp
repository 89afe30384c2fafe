#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"

#include <cstring>

#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(NamedObject, 130, kTypeIsAbstract);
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
        // Through a plain string: the stored form is the string's. A reader
        // sets the name as SetName does, so that a name read from a file is
        // charged to the object's label like one set from code.
        core::string name(m_Name.c_str(), kMemString);
        transfer.Transfer(name, "m_Name", kMetaHidden);
        if (transfer.IsReading())
            SetName(name.c_str());
    }
}

// Every named asset transfers its name first, from its own file.
KAVEX_INSTANTIATE_TRANSFER(NamedObject);
