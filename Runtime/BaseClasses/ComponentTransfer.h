#pragma once

// The stored form of the links between game objects and components, for the
// files that implement the transfers of components.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Meta flags of the component list and of a component's game object: hidden
// from inspectors (0x1), and a strong link (0x40) that keeps its target.
const uint32_t kComponentLinkMetaFlags = kMetaHidden | (1u << 6);

// The object a stored reference names once read: a file-local identifier
// (already turned into an instance ID) is preallocated through the
// persistent manager; otherwise a live object, or a positive ID loaded.
inline Object* ResolveImmediateReference(int instanceID, uint32_t transferFlags)
{
    if ((transferFlags & kTransferFromSerializedFile) != 0)
        return PreallocateObjectFromPersistentManager(instanceID, (transferFlags & kTransferThreadedRead) != 0);
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr && instanceID > 0)
        object = GetPersistentManager().ReadObject(instanceID, kDefaultAwakeFromLoadInvalid);
    return object;
}

// The object as a T, or null (with an error) when it is of another class.
template<class T>
T* ImmediateReferenceOfType(Object* object, int instanceID)
{
    if (object == nullptr)
        return nullptr;
    if (!object->Is<T>())
    {
        ReportPPtrTypeMismatch(instanceID, *object, TypeOf<T>());
        return nullptr;
    }
    return static_cast<T*>(object);
}

// A reference held as a plain pointer in memory and stored as a PPtr:
// "m_FileID" int32 and "m_PathID" int64.
template<class T, class TransferFunction>
void TransferImmediateReference(TransferFunction& transfer, T*& pointer, const char* name, uint32_t metaFlags)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        int instanceID = pointer != nullptr ? pointer->GetInstanceID() : 0;
        transfer.PushMetaFlag(metaFlags);
        transfer.RemapInstanceID(instanceID);
        transfer.PopMetaFlag();
        if (transfer.IsReadingPPtr())
            pointer = ImmediateReferenceOfType<T>(ResolveImmediateReference(instanceID, kTransferNone), instanceID);
    }
    else
    {
        PPtr<T> reference(pointer);
        transfer.Transfer(reference, name, metaFlags);
        if constexpr (TransferFunction::IsReading())
        {
            if constexpr (TransferFunction::IsSafeBinaryRead())
                if (!transfer.DidReadLastProperty())
                    return;
            if (transfer.HasError())
                return; // the bytes read are not a reference
            const int instanceID = reference.GetInstanceID();
            pointer =
                ImmediateReferenceOfType<T>(ResolveImmediateReference(instanceID, transfer.GetFlags()), instanceID);
        }
    }
}

template<class TransferFunction>
void Kavex::Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kTransferSkipHierarchy) != 0)
        return;
    TransferImmediateReference(transfer, m_GameObject, "m_GameObject", kComponentLinkMetaFlags);
}
