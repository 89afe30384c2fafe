#include "Runtime/Graphics/SpriteRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(SpriteRenderer, 212, kTypeNoFlags);

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    m_Sprite = PPtr<Sprite>();
}

namespace
{
// A rect transform's smart reset sizes it after the sprite: its rectangle in
// world units, and the pivot that puts the sprite's bounds where they are.
bool SpriteRendererLayout(GameObject& gameObject, UI::RectTransform::SpriteLayout& layout)
{
    SpriteRenderer* renderer = gameObject.QueryComponent<SpriteRenderer>();
    if (renderer == nullptr)
        return false;
    const Sprite* sprite = renderer->GetSprite();
    if (sprite == nullptr)
    {
        layout.sizeDelta = Vector2f(1.0f, 1.0f);
        return true;
    }
    const Vector2f size(sprite->m_Rect.width / sprite->m_PixelsToUnits,
                        sprite->m_Rect.height / sprite->m_PixelsToUnits);
    layout.sizeDelta = size;
    // A zero size would divide by zero below.
    if (size.x == 0.0f || size.y == 0.0f)
        return true;
    const AABB bounds = sprite->GetBounds(Vector2f(0.0f, 0.0f), false, false);
    const float minX = bounds.GetCenter().x - bounds.GetExtent().x;
    const float minY = bounds.GetCenter().y - bounds.GetExtent().y;
    layout.hasPivot = true;
    layout.pivot = Vector2f(-minX / size.x, -minY / size.y);
    return true;
}

void InstallSpriteRendererLayout(void*)
{
    UI::RectTransform::SetSpriteLayoutQuery(&SpriteRendererLayout);
}

void RemoveSpriteRendererLayout(void*)
{
    UI::RectTransform::SetSpriteLayoutQuery(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_SpriteRendererLayoutCallbacks(InstallSpriteRendererLayout,
                                                                    RemoveSpriteRendererLayout);
} // namespace
