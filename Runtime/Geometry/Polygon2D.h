#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

static_assert(sizeof(Vector2f) == 8 && alignof(Vector2f) == 4, "path points are written to files as two packed floats");

// A list of 2D outlines, each an ordered list of points, read as a closed
// polygon or an open line as the caller decides. Every path's storage belongs
// to the polygon's own memory label, whatever the label of the points it was
// filled from.
class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> TPath;
    // Paths hold pointers: the list keeps their natural alignment.
    typedef dynamic_array<TPath> TPaths;

    Polygon2D() : Polygon2D(kMemDefault) {}
    explicit Polygon2D(const MemLabelId& label) : m_Paths(label) {}

    int GetPathCount() const { return static_cast<int>(m_Paths.size()); }
    // The index must be below the path count.
    const TPath& GetPath(int index) const
    {
        Assert(index >= 0 && index < GetPathCount());
        return m_Paths[index];
    }
    // Of the first path; 0 without paths.
    int GetPointCount() const { return m_Paths.empty() ? 0 : static_cast<int>(m_Paths[0].size()); }
    // Of the first path; null without paths or when it has no storage.
    const Vector2f* GetPoints() const { return m_Paths.empty() ? nullptr : m_Paths[0].data(); }
    int GetTotalPointCount() const
    {
        size_t total = 0;
        for (const TPath& path : m_Paths)
            total += path.size();
        return static_cast<int>(total);
    }
    // No paths, or a first path of fewer than three points.
    bool IsEmpty() const { return m_Paths.empty() || m_Paths[0].size() < 3; }
    // Frees every path and the path list.
    void Clear() { m_Paths.clear(); }

    const MemLabelId& GetMemoryLabel() const { return m_Paths.get_memory_label(); }

    // One path holding a copy of the points.
    void SetPoints(const Vector2f* points, size_t count);
    // Exactly count paths: new ones are empty, surplus ones freed; a negative
    // count is taken as 0.
    void SetPathCount(int count);
    // Path index becomes a copy of path. Index 0 of a polygon without paths
    // adds the path; any other index out of range logs an error and changes
    // nothing.
    void SetPath(int index, const TPath& path);
    void CopyFrom(const Polygon2D& other);
    // One regular polygon: the first point at the top, then counter-clockwise
    // in a y-up frame. 0 sides (or fewer) leave one empty path.
    void GenerateNSidedPolygon(int sides, const Vector2f& scale, const Vector2f& offset);
    // Points with an infinite or NaN coordinate become (0, 0).
    void CheckConsistency();
    // The square of side 2 about the origin, counter-clockwise.
    void Default();

    // The outputs are written only for a new best candidate; false (outputs
    // untouched) when there is no point.
    bool GetNearestPoint(const Vector2f& point, int& pathIndex, int& pointIndex, float& distance) const;
    // closed: also the edge from each path's last point back to its first.
    bool GetNearestEdge(const Vector2f& point, int& pathIndex, int& firstIndex, int& secondIndex, float& distance,
                        bool closed) const;

    static const char* GetTypeString() { return "Polygon2D"; }
    // One field, "m_Paths": an array of arrays of points, aligned to four
    // bytes after each path and after the list.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
        transfer.Align();
    }

private:
    void ResizePaths(size_t count);

    TPaths m_Paths;
};
