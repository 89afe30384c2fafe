#include "Runtime/Geometry/Polygon2D.h"

#include <cfloat>
#include <cmath>

#include "Runtime/Logging/LogAssert.h"

void Polygon2D::ResizePaths(size_t count)
{
    // New paths take the polygon's label with the current allocation root.
    m_Paths.resize_initialized(count, TPath(m_Paths.get_memory_label()), kResizeExact);
}

void Polygon2D::SetPoints(const Vector2f* points, size_t count)
{
    ResizePaths(1);
    TPath& path = m_Paths[0];
    path.clear();
    path.set_memory_label(m_Paths.get_memory_label());
    path.assign(points, points + count);
}

void Polygon2D::SetPathCount(int count)
{
    ResizePaths(count > 0 ? static_cast<size_t>(count) : 0);
}

void Polygon2D::SetPath(int index, const TPath& path)
{
    if (index == 0 && m_Paths.empty())
    {
        ResizePaths(1);
    }
    else if (index < 0 || (index != 0 && static_cast<size_t>(index) >= m_Paths.size()))
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }

    TPath& target = m_Paths[index];
    if (&target == &path)
        return;
    // Storage under another label is freed under that label; the copy is
    // allocated under the polygon's.
    if (target.get_memory_label() != m_Paths.get_memory_label())
    {
        target.clear();
        target.set_memory_label(m_Paths.get_memory_label());
    }
    target.assign(path.begin(), path.end());
}

void Polygon2D::CopyFrom(const Polygon2D& other)
{
    if (&other == this)
        return;
    if (other.m_Paths.empty())
    {
        Clear();
        return;
    }
    ResizePaths(other.m_Paths.size());
    for (size_t i = 0; i < other.m_Paths.size(); ++i)
        m_Paths[i] = other.m_Paths[i];
}

void Polygon2D::GenerateNSidedPolygon(int sides, const Vector2f& scale, const Vector2f& offset)
{
    const int count = sides > 0 ? sides : 0;
    Clear();
    ResizePaths(1);
    TPath& path = m_Paths[0];
    path.resize_uninitialized(static_cast<size_t>(count), kResizeExact);
    if (count == 0)
        return;

    const float step = 6.2831855f / static_cast<float>(count); // 2 pi, 0x40C90FDB
    float angle = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        path[i] = Vector2f(offset.x - scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle));
        angle += step;
    }
}

void Polygon2D::CheckConsistency()
{
    for (TPath& path : m_Paths)
        for (Vector2f& p : path)
            if (!IsFinite(p.x) || !IsFinite(p.y))
                p = Vector2f(0.0f, 0.0f);
}

void Polygon2D::Default()
{
    ResizePaths(1);
    TPath& path = m_Paths[0];
    path.resize_uninitialized(0);
    path.reserve(4);
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
}

bool Polygon2D::GetNearestPoint(const Vector2f& point, int& pathIndex, int& pointIndex, float& distance) const
{
    float best = FLT_MAX;
    bool found = false;
    for (size_t p = 0; p < m_Paths.size(); ++p)
    {
        const TPath& path = m_Paths[p];
        for (size_t i = 0; i < path.size(); ++i)
        {
            const float d2 = SqrMagnitude(path[i] - point);
            if (best > d2)
            {
                pathIndex = static_cast<int>(p);
                pointIndex = static_cast<int>(i);
                distance = std::sqrt(d2);
                best = d2;
                found = true;
            }
        }
    }
    return found;
}

bool Polygon2D::GetNearestEdge(const Vector2f& point, int& pathIndex, int& firstIndex, int& secondIndex,
                               float& distance, bool closed) const
{
    float best = FLT_MAX;
    bool found = false;
    for (size_t p = 0; p < m_Paths.size(); ++p)
    {
        const TPath& path = m_Paths[p];
        const size_t n = path.size();
        if (n == 0)
            continue;
        const size_t edgeCount = closed ? n : n - 1;
        for (size_t j = 0; j < edgeCount; ++j)
        {
            const size_t next = (j + 1) % n;
            const Vector2f a = path[j];
            const Vector2f v = path[next] - a;
            const float length = Magnitude(v);
            const Vector2f direction = length > Vector2f::epsilon ? v / length : v;
            float t = Dot(point - a, direction);
            if (t < 0.0f)
                t = 0.0f;
            else if (t > length)
                t = length;
            const float d = Magnitude(a + direction * t - point);
            if (best > d)
            {
                pathIndex = static_cast<int>(p);
                firstIndex = static_cast<int>(j);
                secondIndex = static_cast<int>(next);
                distance = d;
                best = d;
                found = true;
            }
        }
    }
    return found;
}
