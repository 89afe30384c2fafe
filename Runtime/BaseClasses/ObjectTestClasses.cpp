#include "Runtime/BaseClasses/ObjectTestClasses.h"

#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

KAVEX_REGISTER_ATTRIBUTES(ObjectTestSibling, ObjectTestMarkerAttribute{7})
KAVEX_IMPLEMENT_REGISTER_CLASS(ObjectTestBase, kObjectTestBaseID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(ObjectTestDerived, kObjectTestDerivedID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(ObjectTestSibling, kObjectTestSiblingID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(ObjectTestAbstract, kObjectTestAbstractID, kTypeIsAbstract);
KAVEX_IMPLEMENT_REGISTER_CLASS(ObjectTestNamed, kObjectTestNamedID, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(ObjectTestBase);

void (*ObjectTestBase::s_CleanupObserver)(Object& object) = nullptr;

void ObjectTestBase::MainThreadCleanup()
{
    if (s_CleanupObserver != nullptr)
        s_CleanupObserver(*this);
}

template<class TransferFunction>
void ObjectTestBase::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
}
