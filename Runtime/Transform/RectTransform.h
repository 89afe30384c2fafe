#pragma once

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"

// Two floats are equal when they are the same value (+0 and -0 included) or
// when their bit patterns, read as sign-magnitude integers of the same
// sign, lie at most maxULPs apart. A NaN equals only a NaN of nearby bits.
bool CompareApproximatelyULPs(float a, float b, int maxULPs);
// Both components within maxULPs.
bool CompareApproximatelyULPs(const Vector2f& a, const Vector2f& b, int maxULPs);

namespace UI
{
// The transform of user-interface objects. Its local x and y are not set
// directly: they follow from a rectangle laid out in the parent's rectangle
// by two anchors (fractions of the parent rectangle), the pivot's offset
// from the anchors, a size added to the span between the anchors and a
// pivot (a fraction of the own rectangle). Local z, rotation, scale, world
// values and parenting are the plain transform's.
//
// The parent rectangle P is the parent's m_Rect (brought up to date first)
// when the parent is a rect transform, else (0, 0, 0, 0).
//
// Layout is lazy for readers (m_RectDirty) and eager for the property
// setters, which accept a value only when it lies more than
// kSetterEqualityULPs units in the last place from the stored one. Every
// computation runs in single precision in the order the methods state
// (the build does not contract multiply-adds).
//
// Stored form: the transform's, then "m_AnchorMin", "m_AnchorMax",
// "m_AnchoredPosition", "m_SizeDelta", "m_Pivot" (each a "Vector2f" {x, y}).
// Main thread only.
class RectTransform final : public Transform
{
    KAVEX_DECLARE_OBJECT(RectTransform, Transform);

public:
    // The bits of what a driving object controls. The player keeps none.
    enum DrivenProperties
    {
        kDrivenNone = 0
    };

    static const int kSetterEqualityULPs = 10;
    // The legacy change mask the layout sends when the derived position
    // moved: position plus the bit that keeps OnTransformChanged from
    // feeding it back into the anchored position.
    static const int kLayoutPositionChangedMask = 0x101;

    RectTransform(MemLabelId label, ObjectCreationMode mode);

    static const char* GetClassNamespaceStatic() { return "UI"; }
    static void InitializeClass();
    static void CleanupClass();

    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // --- lifecycle ----------------------------------------------------------

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Sizes the rectangle after the sprite of a sprite renderer on the
    // game object; (1, 1) without a sprite; nothing without a renderer. The
    // sprite's answers come through the layout query the sprite renderer
    // installs (nothing without one).
    void SmartReset() override;

    // What the smart reset takes from a sprite renderer on the game object:
    // the size delta, and the pivot when there is one to take.
    struct SpriteLayout
    {
        Vector2f sizeDelta;
        bool hasPivot;
        Vector2f pivot;
    };
    // False when the game object has no sprite renderer. Main thread.
    typedef bool (*SpriteLayoutQuery)(GameObject& gameObject, SpriteLayout& layout);
    // Null uninstalls; returns the query it replaced.
    static SpriteLayoutQuery SetSpriteLayoutQuery(SpriteLayoutQuery query);
    void Deactivate(DeactivateOperation operation) override;
    void ResetReplacement() override;
    // Anchors, size delta and pivot to their defaults, dirty; the anchored
    // position stays.
    void CommonRectTransformReset();

    // --- layout (const, evaluated against the parent rectangle P) -----------

    // The own rectangle in the parent's space (origin at the parent's pivot).
    Rectf CalculateRectInParentSpace() const;
    // The same size with x = -width * pivot.x, y = -height * pivot.y.
    Rectf CalculateRectInLocalSpace() const;
    // Where the pivot lands in the parent's space.
    Vector2f CalculateLocalPosition2() const;
    // The same with the current local z.
    Vector3f CalculateLocalPosition3() const;

    // Recomputes the derived local x and y (stored without a message) and
    // m_Rect; clears the dirty flag.
    struct UpdateResult
    {
        bool positionChanged;
        bool rectChanged;
    };
    UpdateResult UpdatePosAndRect();
    // UpdatePosAndRect, then, with sendMessages, the legacy change
    // kLayoutPositionChangedMask when the position moved; when the rectangle
    // changed, the rect-transform children (in child order) and then, with
    // sendMessages, "OnRectTransformDimensionsChange" to this game object:
    // the deepest changed rectangles hear it first.
    void UpdatePosAndRectRecursive(bool sendMessages);

    // The handler of "OnTransformChanged": a reparent recomputes; a move of
    // the position alone by something else (mask & 0x301 == 0x01) moves the
    // anchored position so the rectangle follows; bit 0x20 stores it without
    // recomputation.
    void OnTransformChanged(int mask);

    // --- reading --------------------------------------------------------------

    // m_Rect, brought up to date without messages when dirty.
    const Rectf& GetRect();
    // (x, y), (x, y + h), (x + w, y + h), (x + w, y), z = 0.
    void GetLocalCorners(Vector3f (&corners)[4]);

    // The local corners in world space.
    void GetWorldCorners(Vector3f (&corners)[4]);
    // The rectangle's size and the world position of the pivot.
    void GetWorldSpace(Vector3f& position, Vector2f& size);

    Vector2f GetAnchorMin() const { return m_AnchorMin; }
    Vector2f GetAnchorMax() const { return m_AnchorMax; }
    Vector2f GetAnchoredPosition() const { return m_AnchoredPosition; }
    Vector2f GetSizeDelta() const { return m_SizeDelta; }
    Vector2f GetPivot() const { return m_Pivot; }
    bool IsRectDirty() const { return m_RectDirty; }

    // --- writing --------------------------------------------------------------

    // Each stores the value and lays out eagerly with messages, unless it
    // lies within kSetterEqualityULPs of the stored one in both components.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    // Stores the anchored position and nothing else (a plain transform is
    // being replaced and its local x and y are taken over).
    void SetAnchoredPositionWithoutNotification(const Vector2f& value) { m_AnchoredPosition = value; }

    // Resizes the rectangle to size and moves its pivot to the world
    // position, through the size delta and the anchored position.
    void SetWorldSpace(const Vector3f& position, const Vector2f& size, bool sendMessages);

    void SetDrivenByObject(const Object*) {}
    const Object* GetDrivenByObject() const { return nullptr; }
    void SetDrivenProperties(DrivenProperties) {}
    DrivenProperties GetDrivenProperties() const { return kDrivenNone; }

    // Asks the scripts to drive their properties again; nothing without
    // the scripting manager.
    void SendReapplyDrivenProperties();

protected:
    ~RectTransform() override;

private:
    // P, updating a dirty rect-transform parent first.
    Rectf GetParentRect() const;
    // Stores one property; lays out with messages when it changed.
    void SetLayoutProperty(Vector2f& field, const Vector2f& value);

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    bool m_RectDirty;
};
} // namespace UI
