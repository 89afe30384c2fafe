#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
// A transform laid out in a parent rectangle. This form keeps only the
// anchored position, which follows the local position when a plain
// transform's values are taken over.
class RectTransform final : public Transform
{
    KAVEX_DECLARE_OBJECT(RectTransform, Transform);

public:
    RectTransform(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    Vector2f GetAnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPositionWithoutNotification(const Vector2f& value) { m_AnchoredPosition = value; }

    static const char* GetClassNamespaceStatic() { return "UI"; }

protected:
    ~RectTransform() override;

private:
    Vector2f m_AnchoredPosition;
};
} // namespace UI
