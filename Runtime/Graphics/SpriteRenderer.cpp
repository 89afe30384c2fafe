#include "Runtime/Graphics/SpriteRenderer.h"

#include "Runtime/BaseClasses/RegisterAllClasses.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(SpriteRenderer, 212, kTypeNoFlags);

void SpriteRenderer::Reset()
{
    Renderer::Reset();
    m_Sprite = PPtr<Sprite>();
}
