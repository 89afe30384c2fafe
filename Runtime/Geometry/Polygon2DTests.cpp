#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "Runtime/Geometry/Polygon2D.h"

namespace
{
const Vector2f kSquare[4] = {Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1)};
const Vector2f kBigSquare[4] = {Vector2f(-2, -2), Vector2f(-2, 2), Vector2f(2, 2), Vector2f(2, -2)};

Polygon2D::TPath MakePath(const Vector2f* points, size_t count, const MemLabelId& label = kMemDefault)
{
    Polygon2D::TPath path(label);
    path.assign(points, points + count);
    return path;
}

bool SamePoints(const Polygon2D::TPath& path, const Vector2f* points, size_t count)
{
    if (path.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (path[i] != points[i])
            return false;
    return true;
}

// A stand-in binary writer: arrays as a 32-bit count and their elements,
// records field by field, padding at Align.
struct ArrayWriter
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> names;
    int depth = 0;

    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0xCD);
    }
    void AddMetaFlag(uint32_t) {}
    template<class T>
    void Put(const T& value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
    template<class T>
    void Transfer(T& data, const char* name)
    {
        if (depth == 0)
            names.push_back(name);
        ++depth;
        Write(data);
        --depth;
    }
    void Write(float& value) { Put(value); }
    template<class T>
    void Write(T& record)
    {
        record.Transfer(*this);
    }
    template<class T>
    void Write(dynamic_array<T>& array)
    {
        Put(int32_t(array.size()));
        for (T& element : array)
            Transfer(element, "data");
        Align();
    }
};
} // namespace

UNIT_TEST_SUITE(Polygon2D)
{
    TEST(NewAndCleared_HaveNoPathsAndNoPoints)
    {
        Polygon2D polygon;
        CHECK_EQUAL(0, polygon.GetPathCount());
        CHECK_EQUAL(kMemDefaultId, polygon.GetMemoryLabel().identifier);
        polygon.Default();
        polygon.Clear();
        CHECK_EQUAL(0, polygon.GetPathCount());
        CHECK_EQUAL(0, polygon.GetPointCount());
        CHECK_EQUAL(0, polygon.GetTotalPointCount());
        CHECK(polygon.GetPoints() == nullptr);
        CHECK(polygon.IsEmpty());
    }

    TEST(Default_IsOneCounterClockwiseSquare)
    {
        Polygon2D polygon;
        polygon.Default();
        CHECK_EQUAL(1, polygon.GetPathCount());
        CHECK(SamePoints(polygon.GetPath(0), kSquare, 4));
        CHECK(!polygon.IsEmpty());
        CHECK(polygon.GetPoints() == polygon.GetPath(0).data());
    }

    TEST(TwoPaths_CountAndCopy)
    {
        Polygon2D polygon;
        polygon.SetPathCount(2);
        polygon.SetPath(0, MakePath(kSquare, 4));
        polygon.SetPath(1, MakePath(kBigSquare, 4));
        CHECK_EQUAL(2, polygon.GetPathCount());
        CHECK_EQUAL(8, polygon.GetTotalPointCount());
        CHECK_EQUAL(4, polygon.GetPointCount());

        Polygon2D copy(kMemPhysics2D);
        copy.SetPoints(kBigSquare, 3);
        copy.SetPathCount(3);
        copy.CopyFrom(polygon);
        CHECK_EQUAL(2, copy.GetPathCount());
        CHECK_EQUAL(8, copy.GetTotalPointCount());
        CHECK(SamePoints(copy.GetPath(0), kSquare, 4));
        CHECK(SamePoints(copy.GetPath(1), kBigSquare, 4));
        CHECK_EQUAL(kMemPhysics2DId, copy.GetPath(1).get_memory_label().identifier);

        copy.CopyFrom(copy);
        CHECK_EQUAL(8, copy.GetTotalPointCount());

        Polygon2D cleared;
        cleared.Default();
        cleared.Clear();
        copy.CopyFrom(cleared);
        CHECK_EQUAL(0, copy.GetPathCount());
    }

    TEST(SetPoints_FewPointsCountAsEmpty)
    {
        Polygon2D polygon;
        const Vector2f two[2] = {Vector2f(0, 1), Vector2f(1, 0)};
        polygon.SetPathCount(3);
        polygon.SetPoints(two, 2);
        CHECK_EQUAL(1, polygon.GetPathCount());
        CHECK_EQUAL(2, polygon.GetPointCount());
        CHECK(polygon.IsEmpty());

        polygon.SetPoints(nullptr, 0);
        CHECK_EQUAL(1, polygon.GetPathCount());
        CHECK_EQUAL(0, polygon.GetPointCount());
        CHECK(polygon.GetPoints() == nullptr);
    }

    // Requested count, then the resulting paths and the point count of the
    // first path (which started with three points).
    PARAMETRIC_TEST_SOURCE(SetPathCount_KeepsExistingPaths, (int, int, int))
    {
        testCase.WithValues(0, 0, 0);
        testCase.WithValues(1, 1, 3);
        testCase.WithValues(4, 4, 3);
        testCase.WithValues(-2, 0, 0);
    }
    PARAMETRIC_TEST(SetPathCount_KeepsExistingPaths, (int count, int expectedPaths, int expectedPoints))
    {
        Polygon2D polygon;
        polygon.SetPoints(kSquare, 3);
        polygon.SetPathCount(count);
        CHECK_EQUAL(expectedPaths, polygon.GetPathCount());
        CHECK_EQUAL(expectedPoints, polygon.GetPointCount());
        CHECK_EQUAL(expectedPoints, polygon.GetTotalPointCount());
        for (int i = 1; i < polygon.GetPathCount(); ++i)
            CHECK(polygon.GetPath(i).empty());
    }

    // Paths before, the index set, and whether it is refused.
    PARAMETRIC_TEST_SOURCE(SetPath_Bounds, (int, int, bool))
    {
        testCase.WithValues(1, 1, true);
        testCase.WithValues(1, -1, true);
        testCase.WithValues(0, 1, true);
        testCase.WithValues(0, 0, false);
        testCase.WithValues(2, 1, false);
    }
    PARAMETRIC_TEST(SetPath_Bounds, (int paths, int index, bool refused))
    {
        Polygon2D polygon;
        polygon.SetPathCount(paths);
        if (paths > 0)
            polygon.SetPath(0, MakePath(kBigSquare, 4));
        if (refused)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Failed setting path. Index is out of bounds.");
        polygon.SetPath(index, MakePath(kSquare, 3));
        CHECK_EQUAL(paths == 0 && !refused ? 1 : paths, polygon.GetPathCount());
        if (!refused)
            CHECK(SamePoints(polygon.GetPath(index), kSquare, 3));
        if (paths > 0 && index != 0)
            CHECK(SamePoints(polygon.GetPath(0), kBigSquare, 4));
    }

    TEST(SetPath_OwnPathStaysUnchanged)
    {
        Polygon2D polygon;
        polygon.Default();
        polygon.SetPath(0, polygon.GetPath(0));
        CHECK(SamePoints(polygon.GetPath(0), kSquare, 4));
    }

    // Every block lands under the polygon's label, so destroying the polygon
    // gives back exactly what it took, and the temporary source is freed
    // under its own.
    TEST(Storage_StaysUnderThePolygonsLabel)
    {
        MemoryManager& manager = GetMemoryManager();
        const int before = manager.GetAllocCount(kMemPhysics2D);
        const size_t bytesBefore = manager.GetAllocatedMemory(kMemPhysics2D);
        {
            Polygon2D polygon(kMemPhysics2D);
            polygon.SetPoints(kSquare, 4);
            polygon.SetPoints(kSquare, 4);
            for (int round = 0; round < 2; ++round)
            {
                Polygon2D::TPath temporary = MakePath(kBigSquare, 4, kMemTempAlloc);
                polygon.SetPath(0, temporary);
            }
            polygon.SetPathCount(2);
            polygon.SetPath(1, MakePath(kBigSquare, 2, kMemTempAlloc));
            CHECK_EQUAL(kMemPhysics2DId, polygon.GetMemoryLabel().identifier);
            for (int i = 0; i < polygon.GetPathCount(); ++i)
                CHECK_EQUAL(kMemPhysics2DId, polygon.GetPath(i).get_memory_label().identifier);
            CHECK(SamePoints(polygon.GetPath(0), kBigSquare, 4));
            CHECK(manager.GetAllocCount(kMemPhysics2D) > before);
        }
        CHECK_EQUAL(before, manager.GetAllocCount(kMemPhysics2D));
        CHECK_EQUAL(bytesBefore, manager.GetAllocatedMemory(kMemPhysics2D));
    }

    TEST(GenerateNSidedPolygon_StartsAtTheTopAndTurnsCounterClockwise)
    {
        Polygon2D polygon;
        polygon.GenerateNSidedPolygon(4, Vector2f(1, 1), Vector2f(0, 0));
        CHECK_EQUAL(1, polygon.GetPathCount());
        const Vector2f expected[4] = {Vector2f(0, 1), Vector2f(-1, 0), Vector2f(0, -1), Vector2f(1, 0)};
        CHECK_EQUAL(4, polygon.GetPointCount());
        for (int i = 0; i < 4; ++i)
        {
            CHECK_CLOSE(expected[i].x, polygon.GetPath(0)[i].x, 1e-6f);
            CHECK_CLOSE(expected[i].y, polygon.GetPath(0)[i].y, 1e-6f);
        }

        polygon.GenerateNSidedPolygon(3, Vector2f(2, 3), Vector2f(5, -5));
        CHECK_EQUAL(1, polygon.GetPathCount());
        CHECK(polygon.GetPath(0)[0] == Vector2f(5, -2));
        CHECK(polygon.GetPath(0)[1].x < 5.0f);
    }

    TEST(GenerateNSidedPolygon_NoSidesLeaveOneEmptyPath)
    {
        for (int sides : {0, -1, -100})
        {
            Polygon2D polygon;
            polygon.SetPathCount(3);
            polygon.GenerateNSidedPolygon(sides, Vector2f(1, 1), Vector2f(0, 0));
            CHECK_EQUAL(1, polygon.GetPathCount());
            CHECK_EQUAL(0, polygon.GetPointCount());
        }
    }

    TEST(CheckConsistency_ZeroesPointsWithNonFiniteCoordinates)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const Vector2f points[5] = {Vector2f(1, 2), Vector2f(inf, 2), Vector2f(3, std::nanf("")), Vector2f(-inf, -inf),
                                    Vector2f(-3.4028235e38f, 1e-45f)};
        Polygon2D polygon;
        polygon.SetPathCount(2);
        polygon.SetPath(1, MakePath(points, 5));
        polygon.CheckConsistency();
        const Vector2f expected[5] = {Vector2f(1, 2), Vector2f(0, 0), Vector2f(0, 0), Vector2f(0, 0),
                                      Vector2f(-3.4028235e38f, 1e-45f)};
        CHECK(SamePoints(polygon.GetPath(1), expected, 5));
    }

    TEST(GetNearestPoint_EarliestOfEqualCandidatesWins)
    {
        Polygon2D polygon;
        int pathIndex = -7, pointIndex = -7;
        float distance = -7.0f;
        CHECK(!polygon.GetNearestPoint(Vector2f(0, 0), pathIndex, pointIndex, distance));
        polygon.SetPathCount(2);
        CHECK(!polygon.GetNearestPoint(Vector2f(0, 0), pathIndex, pointIndex, distance));
        CHECK(pathIndex == -7 && pointIndex == -7 && distance == -7.0f);

        polygon.SetPath(0, MakePath(kBigSquare, 4));
        polygon.SetPath(1, MakePath(kSquare, 4));
        CHECK(polygon.GetNearestPoint(Vector2f(0, 0), pathIndex, pointIndex, distance));
        CHECK_EQUAL(1, pathIndex);
        CHECK_EQUAL(0, pointIndex);
        CHECK_CLOSE(std::sqrt(2.0f), distance, 1e-6f);

        CHECK(polygon.GetNearestPoint(Vector2f(3, 3), pathIndex, pointIndex, distance));
        CHECK_EQUAL(0, pathIndex);
        CHECK_EQUAL(2, pointIndex);
    }

    // The query at (0, 1.5) near the open square's missing closing edge
    // x = -1, from (-1, 1) down to (-1, -1).
    PARAMETRIC_TEST_SOURCE(GetNearestEdge_ClosedAddsTheClosingEdge, (Vector2f, bool, int, float))
    {
        testCase.WithValues(Vector2f(-1.5f, 0.0f), true, 3, 0.5f);
        testCase.WithValues(Vector2f(-1.5f, 0.0f), false, 0, std::sqrt(1.25f));
        testCase.WithValues(Vector2f(0.0f, 0.5f), true, 2, 0.5f);
        testCase.WithValues(Vector2f(2.0f, -3.0f), false, 0, std::sqrt(5.0f));
    }
    PARAMETRIC_TEST(GetNearestEdge_ClosedAddsTheClosingEdge,
                    (Vector2f point, bool closed, int expectedFirst, float expectedDistance))
    {
        Polygon2D polygon;
        polygon.Default();
        int pathIndex = -1, first = -1, second = -1;
        float distance = -1.0f;
        CHECK(polygon.GetNearestEdge(point, pathIndex, first, second, distance, closed));
        CHECK_EQUAL(0, pathIndex);
        CHECK_EQUAL(expectedFirst, first);
        CHECK_EQUAL((expectedFirst + 1) % 4, second);
        CHECK_CLOSE(expectedDistance, distance, 1e-6f);
    }

    TEST(GetNearestEdge_SinglePointsAndDegenerateEdges)
    {
        Polygon2D polygon;
        const Vector2f one(3, 4);
        polygon.SetPoints(&one, 1);
        int pathIndex = -1, first = -1, second = -1;
        float distance = -1.0f;
        CHECK(!polygon.GetNearestEdge(Vector2f(0, 0), pathIndex, first, second, distance, false));
        CHECK(first == -1 && distance == -1.0f);
        CHECK(polygon.GetNearestEdge(Vector2f(0, 0), pathIndex, first, second, distance, true));
        CHECK_EQUAL(0, first);
        CHECK_EQUAL(0, second);
        CHECK_CLOSE(5.0f, distance, 1e-6f);

        // A zero-length edge still measures the distance to its point.
        const Vector2f doubled[3] = {Vector2f(1, 1), Vector2f(1, 1), Vector2f(10, 10)};
        polygon.SetPoints(doubled, 3);
        CHECK(polygon.GetNearestEdge(Vector2f(1, 0), pathIndex, first, second, distance, false));
        CHECK_EQUAL(0, first);
        CHECK_CLOSE(1.0f, distance, 1e-6f);
    }

    TEST(Transfer_PathsAsNestedArraysOfPoints)
    {
        Polygon2D polygon;
        polygon.SetPathCount(2);
        polygon.SetPath(0, MakePath(kSquare, 3));
        ArrayWriter writer;
        polygon.Transfer(writer);
        CHECK_EQUAL(1u, writer.names.size());
        CHECK_EQUAL("m_Paths", writer.names[0]);
        // Count, first path (count and three points), second path (count).
        CHECK_EQUAL(4u + 4u + 24u + 4u, writer.bytes.size());
        int32_t counts[3];
        std::memcpy(&counts[0], writer.bytes.data(), 4);
        std::memcpy(&counts[1], writer.bytes.data() + 4, 4);
        std::memcpy(&counts[2], writer.bytes.data() + 32, 4);
        CHECK(counts[0] == 2 && counts[1] == 3 && counts[2] == 0);
        float x1;
        std::memcpy(&x1, writer.bytes.data() + 8 + 8, 4);
        CHECK_EQUAL(1.0f, x1);
    }
}
