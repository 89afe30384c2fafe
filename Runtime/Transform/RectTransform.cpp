#include "Runtime/Transform/RectTransform.h"

KAVEX_IMPLEMENT_REGISTER_CLASS_IN_NAMESPACE(UI, RectTransform, 224, kTypeIsSealed);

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
