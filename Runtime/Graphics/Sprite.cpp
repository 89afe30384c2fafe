#include "Runtime/Graphics/Sprite.h"

#include "Runtime/BaseClasses/RegisterAllClasses.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(Sprite, 213, kTypeNoFlags);

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Rect(0.0f, 0.0f, 0.0f, 0.0f), m_PixelsToUnits(100.0f), m_Pivot(0.5f, 0.5f)
{
}

void Sprite::Reset()
{
    NamedObject::Reset();
    m_Rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    m_PixelsToUnits = 100.0f;
    m_Pivot = Vector2f(0.5f, 0.5f);
}

AABB Sprite::GetBounds(Vector2f offset, bool flipX, bool flipY) const
{
    const float width = m_Rect.width / m_PixelsToUnits;
    const float height = m_Rect.height / m_PixelsToUnits;
    float centreX = (0.5f - m_Pivot.x) * width;
    float centreY = (0.5f - m_Pivot.y) * height;
    if (flipX)
        centreX = -centreX;
    if (flipY)
        centreY = -centreY;
    return AABB(Vector3f(centreX + offset.x, centreY + offset.y, 0.0f), Vector3f(width * 0.5f, height * 0.5f, 0.0f));
}
