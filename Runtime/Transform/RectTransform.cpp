#include "Runtime/Transform/RectTransform.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangedMessage.h"
#include "Runtime/Transform/TransformMatrices.h"

KAVEX_IMPLEMENT_REGISTER_CLASS_IN_NAMESPACE(UI, RectTransform, 224, kTypeIsSealed);

namespace
{
// The deactivation of this one component while its game object is active.
const DeactivateOperation kRectTransformComponentDestroyedDeactivate = static_cast<DeactivateOperation>(1);

// Modes in which an awakening stays silent: created from code or cloned
// (1, 4) and activation (8).
const int kRectTransformSilentAwakeModes = 13;

// The masks of OnTransformChanged.
const int kRectTransformOwnPositionMask = 0x301;
const int kRectTransformStoreOnlyBit = 0x20;

void RectTransformOnTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<UI::RectTransform*>(receiver)->OnTransformChanged(data.GetData<int>());
}
} // namespace

bool CompareApproximatelyULPs(float a, float b, int maxULPs)
{
    int32_t ia, ib;
    memcpy(&ia, &a, sizeof(ia));
    memcpy(&ib, &b, sizeof(ib));
    if ((ia < 0) != (ib < 0))
        return a == b;
    // Same sign: the difference of the raw patterns is the difference of
    // the magnitudes.
    const int64_t distance = static_cast<int64_t>(ia) - static_cast<int64_t>(ib);
    return (distance < 0 ? -distance : distance) <= maxULPs;
}

bool CompareApproximatelyULPs(const Vector2f& a, const Vector2f& b, int maxULPs)
{
    return CompareApproximatelyULPs(a.x, b.x, maxULPs) && CompareApproximatelyULPs(a.y, b.y, maxULPs);
}

namespace UI
{
RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode), m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f), m_RectDirty(true)
{
}

RectTransform::~RectTransform() {}

void RectTransform::InitializeClass()
{
    // Data written before the anchored position had its name.
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    MessageHandler::Get()->RegisterMessageCallback(TypeOf<RectTransform>(), kTransformChanged,
                                                   RectTransformOnTransformChanged, TypeOf<int>());
    InitializeRectTransformAnimationBindingInterface();
}

void RectTransform::CleanupClass()
{
    CleanupRectTransformAnimationBindingInterface();
}

// --- lifecycle ---------------------------------------------------------------

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Transform::AwakeFromLoad(mode);
    const bool loud = (mode & kRectTransformSilentAwakeModes) == 0;
    UpdatePosAndRectRecursive(loud);
    if (loud)
        SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Transform::Reset();
    CommonRectTransformReset();
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
}

void RectTransform::CommonRectTransformReset()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = true;
}

void RectTransform::ResetReplacement()
{
    CommonRectTransformReset();
    SmartReset();
}

namespace
{
RectTransform::SpriteLayoutQuery s_SpriteLayoutQuery = nullptr;
}

RectTransform::SpriteLayoutQuery RectTransform::SetSpriteLayoutQuery(SpriteLayoutQuery query)
{
    const SpriteLayoutQuery previous = s_SpriteLayoutQuery;
    s_SpriteLayoutQuery = query;
    return previous;
}

void RectTransform::SmartReset()
{
    GameObject* gameObject = GetGameObjectPtr();
    SpriteLayout layout = {Vector2f(0.0f, 0.0f), false, Vector2f(0.0f, 0.0f)};
    if (gameObject == nullptr || s_SpriteLayoutQuery == nullptr || !s_SpriteLayoutQuery(*gameObject, layout))
        return;
    SetLayoutProperty(m_SizeDelta, layout.sizeDelta);
    if (layout.hasPivot)
        SetLayoutProperty(m_Pivot, layout.pivot);
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    if (operation == kRectTransformComponentDestroyedDeactivate)
    {
        MessageData data;
        BroadcastMessageAny(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    // The script hook needs the scripting host, which has no managed side
    // yet: there is no script to call.
}

// --- layout -------------------------------------------------------------------

Rectf RectTransform::GetParentRect() const
{
    RectTransform* parent = dynamic_pptr_cast<RectTransform*>(GetParent());
    if (parent == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    if (parent->m_RectDirty)
        parent->UpdatePosAndRectRecursive(false);
    return parent->m_Rect;
}

Rectf RectTransform::CalculateRectInParentSpace() const
{
    const Rectf p = GetParentRect();
    const float a0x = m_AnchorMin.x * p.width + p.x;
    const float a1x = p.width * m_AnchorMax.x + p.x;
    const float a0y = m_AnchorMin.y * p.height + p.y;
    const float a1y = p.height * m_AnchorMax.y + p.y;
    Rectf r;
    r.x = (a0x + m_AnchoredPosition.x) - m_SizeDelta.x * m_Pivot.x;
    r.y = (a0y + m_AnchoredPosition.y) - m_SizeDelta.y * m_Pivot.y;
    r.width = (a1x - a0x) + m_SizeDelta.x;
    r.height = (a1y - a0y) + m_SizeDelta.y;
    return r;
}

Rectf RectTransform::CalculateRectInLocalSpace() const
{
    Rectf r = CalculateRectInParentSpace();
    r.x = -(r.width * m_Pivot.x);
    r.y = -(r.height * m_Pivot.y);
    return r;
}

Vector2f RectTransform::CalculateLocalPosition2() const
{
    const Rectf r = CalculateRectInParentSpace();
    return Vector2f(r.width * m_Pivot.x + r.x, r.height * m_Pivot.y + r.y);
}

Vector3f RectTransform::CalculateLocalPosition3() const
{
    const Vector2f position = CalculateLocalPosition2();
    return Vector3f(position.x, position.y, GetLocalPosition().z);
}

RectTransform::UpdateResult RectTransform::UpdatePosAndRect()
{
    UpdateResult result = {false, false};
    const Vector3f old = GetLocalPosition();
    Rectf r = CalculateRectInParentSpace();
    const float x = r.width * m_Pivot.x + r.x;
    const float y = r.height * m_Pivot.y + r.y;
    // Exact comparison: a NaN is always a change.
    if (!(x == old.x) || !(y == old.y))
    {
        SetLocalPositionWithoutNotification(Vector3f(x, y, old.z));
        result.positionChanged = true;
    }

    r = CalculateRectInParentSpace();
    const Rectf local(-(m_Pivot.x * r.width), -(m_Pivot.y * r.height), r.width, r.height);
    if (!(local == m_Rect))
    {
        m_Rect = local;
        result.rectChanged = true;
    }
    m_RectDirty = false;
    return result;
}

void RectTransform::UpdatePosAndRectRecursive(bool sendMessages)
{
    const UpdateResult result = UpdatePosAndRect();
    if (result.positionChanged && sendMessages)
    {
        TransformAccess access = GetTransformAccess();
        if (access.hierarchy != nullptr)
        {
            SendTransformChangedMask(*access.hierarchy, static_cast<int>(access.index), kLayoutPositionChangedMask);
            TransformChangeDispatch::gTransformChangeDispatch->QueueTransformChangeIfHasChanged(*access.hierarchy);
        }
    }
    if (!result.rectChanged)
        return;
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (RectTransform* child = dynamic_pptr_cast<RectTransform*>(&GetChild(i)))
            child->UpdatePosAndRectRecursive(sendMessages);
    if (sendMessages)
    {
        MessageData data;
        SendMessageAny(kOnRectTransformDimensionsChange, data);
    }
}

void RectTransform::OnTransformChanged(int mask)
{
    if ((mask & kParentChanged) != 0)
    {
        UpdatePosAndRectRecursive(true);
        return;
    }
    if ((mask & kRectTransformOwnPositionMask) != kPositionChanged)
        return;

    const Vector3f local = GetLocalPosition();
    const Rectf p = GetParentRect();
    const float a0x = m_AnchorMin.x * p.width + p.x;
    const float a1x = p.width * m_AnchorMax.x + p.x;
    const float a0y = m_AnchorMin.y * p.height + p.y;
    const float a1y = p.height * m_AnchorMax.y + p.y;
    const float px =
        ((a1x - a0x) + m_SizeDelta.x) * m_Pivot.x + ((a0x + m_AnchoredPosition.x) - m_SizeDelta.x * m_Pivot.x);
    const float py =
        ((a1y - a0y) + m_SizeDelta.y) * m_Pivot.y + ((a0y + m_AnchoredPosition.y) - m_SizeDelta.y * m_Pivot.y);
    const Vector2f anchored(local.x + m_AnchoredPosition.x - px, local.y + m_AnchoredPosition.y - py);

    if ((mask & kRectTransformStoreOnlyBit) != 0)
    {
        m_AnchoredPosition = anchored;
        return;
    }
    if (CompareApproximatelyULPs(anchored, m_AnchoredPosition, kSetterEqualityULPs))
        return;
    m_AnchoredPosition = anchored;
    UpdatePosAndRectRecursive(true);
}

// --- reading --------------------------------------------------------------------

const Rectf& RectTransform::GetRect()
{
    if (m_RectDirty)
        UpdatePosAndRectRecursive(false);
    return m_Rect;
}

void RectTransform::GetLocalCorners(Vector3f (&corners)[4])
{
    const Rectf& r = GetRect();
    corners[0] = Vector3f(r.x, r.y, 0.0f);
    corners[1] = Vector3f(r.x, r.y + r.height, 0.0f);
    corners[2] = Vector3f(r.x + r.width, r.y + r.height, 0.0f);
    corners[3] = Vector3f(r.x + r.width, r.y, 0.0f);
}

void RectTransform::GetWorldCorners(Vector3f (&corners)[4])
{
    GetLocalCorners(corners);
    for (Vector3f& corner : corners)
        corner = TransformPoint(corner);
}

void RectTransform::GetWorldSpace(Vector3f& position, Vector2f& size)
{
    const Rectf& r = GetRect();
    size = Vector2f(r.width, r.height);
    position = GetPosition();
}

// --- writing --------------------------------------------------------------------

void RectTransform::SetLayoutProperty(Vector2f& field, const Vector2f& value)
{
    if (CompareApproximatelyULPs(value, field, kSetterEqualityULPs))
        return;
    field = value;
    UpdatePosAndRectRecursive(true);
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetLayoutProperty(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetLayoutProperty(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetLayoutProperty(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetLayoutProperty(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetLayoutProperty(m_Pivot, value);
}

void RectTransform::SetWorldSpace(const Vector3f& position, const Vector2f& size, bool sendMessages)
{
    const Rectf p = GetParentRect();
    m_SizeDelta.x =
        size.x - ((p.width * m_AnchorMax.x + p.x) - (m_AnchorMin.x * p.width + p.x) + m_SizeDelta.x) + m_SizeDelta.x;
    m_SizeDelta.y =
        size.y - ((p.height * m_AnchorMax.y + p.y) - (m_AnchorMin.y * p.height + p.y) + m_SizeDelta.y) + m_SizeDelta.y;
    UpdatePosAndRect();

    const Vector3f current = GetPosition();
    const Vector3f d(position.x - current.x, position.y - current.y, position.z - current.z);
    // The world offset turned into the parent's space by the rotation and
    // scale part of the world-to-local matrix only.
    const Transform* space = GetParent() != nullptr ? GetParent() : this;
    Matrix4x4f m;
    AffineToMatrix4x4(CalculateGlobalMatrixInverse(space->GetTransformAccess()), m);
    m_AnchoredPosition.x = (m.Get(0, 0) * d.x + m.Get(0, 1) * d.y) + m.Get(0, 2) * d.z + m_AnchoredPosition.x;
    m_AnchoredPosition.y = (m.Get(1, 0) * d.x + m.Get(1, 1) * d.y) + m.Get(1, 2) * d.z + m_AnchoredPosition.y;
    UpdatePosAndRectRecursive(sendMessages);
}

// --- stored form ------------------------------------------------------------------

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_AnchorMin, "m_AnchorMin");
        transfer.Transfer(m_AnchorMax, "m_AnchorMax");
        transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
        transfer.Transfer(m_SizeDelta, "m_SizeDelta");
        transfer.Transfer(m_Pivot, "m_Pivot");
        if (transfer.IsReading())
            m_RectDirty = true;
    }
}
} // namespace UI

KAVEX_IMPLEMENT_OBJECT_SERIALIZE(UI::RectTransform);
