#include "Runtime/Transform/RectTransform.h"

#include "Runtime/BaseClasses/RegisterAllClasses.h"

TypeRegistrationDesc RectTransform_TypeRegistrationDesc =
    KAVEX_TYPE_DESC_INIT(UI::RectTransform, "RectTransform", "UI", 224, kTypeIsSealed);

namespace UI
{
RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode)
    : Transform(label, mode), m_AnchoredPosition(0.0f, 0.0f)
{
}

RectTransform::~RectTransform()
{
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
}
} // namespace UI
