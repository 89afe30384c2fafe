#pragma once

#include <algorithm>

// A rectangle by its minimum corner and its size; the maximum corner is
// (x + width, y + height).
template<typename T>
struct RectT
{
    T x, y, width, height;

    RectT() : x(0), y(0), width(0), height(0) {}
    RectT(T inX, T inY, T inWidth, T inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    T GetXMax() const { return x + width; }
    T GetYMax() const { return y + height; }

    bool operator==(const RectT& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const RectT& r) const { return !(*this == r); }

    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

typedef RectT<float> Rectf;
static_assert(sizeof(Rectf) == 16, "Rectf is four plain floats, read as a float array by callers");
typedef RectT<int> RectInt;

// The overlap of two rectangles. Rectangles that do not overlap give an
// empty rectangle (zero width and/or height) at the larger minimum corner
// instead of a negative size.
inline Rectf IntersectRects(const Rectf& a, const Rectf& b)
{
    const float xMin = std::max(a.x, b.x);
    const float yMin = std::max(a.y, b.y);
    const float xMax = std::min(a.GetXMax(), b.GetXMax());
    const float yMax = std::min(a.GetYMax(), b.GetYMax());
    return Rectf(xMin, yMin, std::max(xMax - xMin, 0.0f), std::max(yMax - yMin, 0.0f));
}
