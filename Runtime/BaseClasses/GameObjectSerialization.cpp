// The stored form of game objects and components.
//
// A game object, class version 5: "m_Component" (vector of ComponentPair,
// each one "component" PPtr<Component>), "m_Layer" (unsigned int),
// "m_Name" (string), "m_Tag" (UInt16), "m_IsActive" (bool). Streamed:
//   int32 N, N x (int32 m_FileID, int64 m_PathID), pad to 4,
//   uint32 layer, int32 L, L bytes of name, pad to 4, uint16 tag, uint8 active.
// The list (and a component's "m_GameObject") is left out when the transfer
// skips the links between game objects and components. Pair type indices
// are not stored: they follow from the loaded components. Version 4 and
// older stored the list as pairs of a class number and the reference.

#include "Runtime/BaseClasses/ComponentTransfer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace
{
const int kGameObjectVersion = 5;
// The last version that stored the list as (class number, reference) pairs.
const int kLastPairFormVersion = 4;
// The last version whose stored active flag a persistent game object ignores.
const int kLastImplicitlyActiveVersion = 3;
} // namespace

template<class TransferFunction>
void GameObject::ComponentPair::Transfer(TransferFunction& transfer)
{
    TransferImmediateReference(transfer, component, "component", kMetaNone);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
        SetComponentPtr(component);
}

template<class TransferFunction>
void GameObject::TransferComponents(TransferFunction& transfer)
{
    if ((transfer.GetFlags() & kTransferSkipHierarchy) != 0)
        return;

    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(kLastPairFormVersion))
        {
            // The class number of each pair is read and ignored; pairs whose
            // reference does not resolve to a component are dropped.
            typedef std::pair<int32_t, PPtr<Kavex::Component>> StoredPair;
            dynamic_array<StoredPair> stored(kMemTempAlloc);
            transfer.Transfer(stored, "m_Component", kComponentLinkMetaFlags);
            if (!transfer.DidReadLastProperty())
                return;
            m_Component.clear();
            m_Component.reserve(stored.size());
            for (const StoredPair& entry : stored)
            {
                const int instanceID = entry.second.GetInstanceID();
                Kavex::Component* component = ImmediateReferenceOfType<Kavex::Component>(
                    ResolveImmediateReference(instanceID, transfer.GetFlags()), instanceID);
                if (component != nullptr)
                    m_Component.push_back(ComponentPair::FromComponent(component));
            }
            return;
        }
    }

    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.PushMetaFlag(kComponentLinkMetaFlags);
        for (ComponentPair& pair : m_Component)
            pair.Transfer(transfer);
        transfer.PopMetaFlag();
    }
    else
    {
        transfer.Transfer(m_Component, "m_Component", kComponentLinkMetaFlags);
    }
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kGameObjectVersion);

    if constexpr (TransferFunction::IsReading())
    {
        // A stream found broken on the way changes nothing: the fields read
        // after the break would be bytes of other fields.
        const Container previousComponents(m_Component, kMemTempAlloc);
        const uint16_t previousTag = m_Tag;
        const bool previousActive = m_IsActive;

        TransferComponents(transfer);
        uint32_t layer = static_cast<uint32_t>(m_Layer);
        transfer.Transfer(layer, "m_Layer");
        core::string name(m_Name.c_str(), kMemString);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(m_Tag, "m_Tag");
        transfer.Transfer(m_IsActive, "m_IsActive");

        if (transfer.HasError())
        {
            m_Component = previousComponents;
            m_Tag = previousTag;
            m_IsActive = previousActive;
            return;
        }
        SetLayerFromStorage(layer);
        if (strcmp(name.c_str(), m_Name.c_str()) != 0)
            m_Name.assign(name.c_str(), GetMemoryLabel());
        if constexpr (TransferFunction::IsSafeBinaryRead())
            if (transfer.IsVersionSmallerOrEqual(kLastImplicitlyActiveVersion) && IsPersistent())
                m_IsActive = true;
        return;
    }

    TransferComponents(transfer);
    uint32_t layer = static_cast<uint32_t>(m_Layer);
    transfer.Transfer(layer, "m_Layer");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        core::string name(m_Name.c_str(), kMemString);
        transfer.Transfer(name, "m_Name");
    }
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
}

KAVEX_IMPLEMENT_OBJECT_SERIALIZE(GameObject);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(Kavex::Component);
