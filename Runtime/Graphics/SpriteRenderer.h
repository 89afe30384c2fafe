#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Sprite.h"

// The least form of the sprite renderer: the sprite it shows ("m_Sprite").
// No drawing; the sprite subsystem replaces it.
class SpriteRenderer : public Renderer
{
    KAVEX_DECLARE_OBJECT(SpriteRenderer, Renderer);

public:
    SpriteRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}

    void Reset() override;

    // The sprite, resolved through the instance-ID map (and read from its
    // file when needed); null when none is set or it cannot be loaded.
    Sprite* GetSprite() const { return m_Sprite; }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }

    PPtr<Sprite> m_Sprite;

protected:
    ~SpriteRenderer() override {}
};
