#include "Runtime/Graphics/LineUtility.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Points closer than this (squared) to the first one are duplicates of it
// at the end of the line, which would leave the first segment without a
// direction.
const float kDuplicateEndSqrDistance = 1e-12f;

float SqrDistanceBetween(const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - b);
}

float SqrDistanceBetween(const Vector2f& a, const Vector2f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The measure of the points of one segment against the line through its
// ends, and the threshold a kept point must pass. 3D compares squared
// distances, 2D plain ones.
struct LineMeasure3D
{
    Vector3f origin, direction;
    bool valid;
    LineMeasure3D(const Vector3f& a, const Vector3f& b) : origin(a)
    {
        const Vector3f d = b - a;
        const float length = Magnitude(d);
        valid = length > 0.0f;
        direction = valid ? d / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
    float operator()(const Vector3f& p) const { return SqrMagnitude(Cross(origin - p, direction)); }
    static float Threshold(float tolerance) { return tolerance * tolerance; }
};

struct LineMeasure2D
{
    Vector2f origin, delta;
    float invLength;
    bool valid;
    LineMeasure2D(const Vector2f& a, const Vector2f& b) : origin(a)
    {
        delta = Vector2f(b.x - a.x, b.y - a.y);
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
        valid = length > 0.0f;
        invLength = valid ? 1.0f / length : 0.0f;
    }
    float operator()(const Vector2f& p) const
    {
        const float vx = origin.x - p.x, vy = origin.y - p.y;
        return std::fabs(vy * delta.x - vx * delta.y) * invLength;
    }
    static float Threshold(float tolerance) { return std::fabs(tolerance); }
};

template<class Point, class Measure>
void SimplifyLineInternal(const Point* points, int count, float tolerance, dynamic_array<int>& kept)
{
    if (count < 2)
        return;
    kept.push_back(0);
    kept.push_back(count - 1);
    if (count == 2)
        return;

    int last = count - 1;
    while (last > 0 && SqrDistanceBetween(points[last], points[0]) <= kDuplicateEndSqrDistance)
        --last;

    const float threshold = Measure::Threshold(tolerance);
    dynamic_array<std::pair<int, int>> stack(kMemTempAlloc);
    stack.reserve(1);
    stack.push_back(std::make_pair(0, last));
    while (!stack.empty())
    {
        const std::pair<int, int> segment = stack.back();
        stack.resize_uninitialized(stack.size() - 1);
        const int first = segment.first, end = segment.second;
        if (end - first < 2)
            continue;
        const Measure measure(points[first], points[end]);
        // Coinciding ends give a line without a direction: nothing of it is kept.
        if (!measure.valid)
            continue;
        float best = 0.0f;
        int bestIndex = first;
        for (int i = first + 1; i < end; ++i)
        {
            const float m = measure(points[i]);
            if (m > best)
            {
                best = m;
                bestIndex = i;
            }
        }
        if (best > threshold)
        {
            kept.push_back(bestIndex);
            stack.push_back(std::make_pair(first, bestIndex));
            stack.push_back(std::make_pair(bestIndex, end));
        }
    }
    std::sort(kept.begin(), kept.end());
}
} // namespace

void SimplifyLine(const Vector3f* points, int count, float tolerance, dynamic_array<int>& kept)
{
    SimplifyLineInternal<Vector3f, LineMeasure3D>(points, count, tolerance, kept);
}

void SimplifyLine(const Vector2f* points, int count, float tolerance, dynamic_array<int>& kept)
{
    SimplifyLineInternal<Vector2f, LineMeasure2D>(points, count, tolerance, kept);
}
