#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

// The least form of a sprite, as far as sizing a rect transform after it
// needs: its rectangle in the texture (pixels), the pixels per world unit
// and its pivot (a fraction of the rectangle). No texture, mesh or
// drawing; the sprite subsystem replaces it.
class Sprite : public NamedObject
{
    KAVEX_DECLARE_OBJECT(Sprite, NamedObject);

public:
    Sprite(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    // The local bounds of the sprite in world units: its rectangle scaled by
    // 1 / pixels per unit around the pivot, moved by offset; a flip mirrors
    // the centre on that axis. Flat in z.
    AABB GetBounds(Vector2f offset = Vector2f(0.0f, 0.0f), bool flipX = false, bool flipY = false) const;

    // "m_Rect": x, y, width, height in pixels.
    Rectf m_Rect;
    // "m_PixelsToUnits": pixels per world unit.
    float m_PixelsToUnits;
    // The pivot as a fraction of the rectangle, (0.5, 0.5) its centre.
    Vector2f m_Pivot;

protected:
    ~Sprite() override {}
};
