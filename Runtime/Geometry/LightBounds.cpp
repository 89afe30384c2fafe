#include "Runtime/Geometry/LightBounds.h"

#include <cmath>
#include <xmmintrin.h>

#include "Runtime/Math/Matrix4x4.h"

namespace
{
const int kMaxListPoints = 255; // the most an 8-bit count can hold

inline float SignedDistance(const Plane& plane, const Vector3f& p)
{
    return Dot(plane.normal, p) + plane.distance;
}

// behind[i] = the signed distance of vertex i is negative; four vertices at
// a time, with the same operations in the same order as SignedDistance.
void MarkBehind(const Vector3f* v, int n, const Plane& plane, bool* behind)
{
    const __m128 nx = _mm_set1_ps(plane.normal.x), ny = _mm_set1_ps(plane.normal.y);
    const __m128 nz = _mm_set1_ps(plane.normal.z), d = _mm_set1_ps(plane.distance);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_setr_ps(v[i].x, v[i + 1].x, v[i + 2].x, v[i + 3].x);
        const __m128 y = _mm_setr_ps(v[i].y, v[i + 1].y, v[i + 2].y, v[i + 3].y);
        const __m128 z = _mm_setr_ps(v[i].z, v[i + 1].z, v[i + 2].z, v[i + 3].z);
        __m128 s = _mm_add_ps(_mm_mul_ps(nx, x), _mm_mul_ps(ny, y));
        s = _mm_add_ps(_mm_add_ps(s, _mm_mul_ps(nz, z)), d);
        const int mask = _mm_movemask_ps(_mm_cmplt_ps(s, _mm_setzero_ps()));
        for (int k = 0; k < 4; ++k)
            behind[i + k] = (mask >> k) & 1;
    }
    for (; i < n; ++i)
        behind[i] = SignedDistance(plane, v[i]) < 0.0f;
}

// The point where the edge from a to b crosses the plane, when the edge is
// not (nearly) parallel to it and the crossing lies within the edge.
bool EdgeCrossing(const Plane& plane, const Vector3f& a, const Vector3f& b, Vector3f& crossing)
{
    const Vector3f delta = b - a;
    const float denominator = Dot(plane.normal, delta);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    crossing = a + delta * t;
    return true;
}

Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) > 1e-7f)
        return m.MultiplyPoint3(p) * (1.0f / w);
    return Vector3f(0.0f, 0.0f, 0.0f);
}

// A list of convex polygons in fixed storage: vertices one after another,
// one count per polygon. Clipping one polygon appends at most 255 vertices,
// so with that much room beyond the stated capacity even input past the
// capacities stays inside the storage; polygons that come once the capacity
// is exceeded are left out.
template<int kMaxPolygons, int kMaxVertices>
struct PolygonSet
{
    static const int kStorage = kMaxVertices + kMaxListPoints;
    Vector3f vertices[kStorage];
    uint8_t counts[kMaxPolygons];
    int polygonCount = 0;
    int vertexCount = 0;

    bool CanClipMore() const { return polygonCount < kMaxPolygons && vertexCount <= kMaxVertices; }
    bool HasRoomToAdd(int n) const { return polygonCount < kMaxPolygons && vertexCount + n <= kStorage; }
    void Add(uint8_t count)
    {
        counts[polygonCount++] = count;
        vertexCount += count;
    }
};

// Where the ray from p along -lightDirection leaves the box; false when it
// misses it. The axes are visited z, y, x.
bool RayExit(const Vector3f& p, const Vector3f& lightDirection, const MinMaxAABB& box, float& outT)
{
    float tMin = 0.0f, tMax = 1e30f;
    for (int axis = 2; axis >= 0; --axis)
    {
        const float l = lightDirection[axis];
        const float toLo = p[axis] - box.m_Min[axis];
        const float toHi = box.m_Max[axis] - p[axis];
        if (l < -1e-10f)
        {
            const float t1 = toLo / l;
            if (t1 > tMax)
                return false;
            tMin = t1 > tMin ? t1 : tMin;
            const float t2 = toHi / -l;
            if (tMin > t2)
                return false;
            tMax = t2 < tMax ? t2 : tMax;
        }
        else if (l > 1e-10f)
        {
            const float t1 = toLo / l;
            if (tMin > t1)
                return false;
            tMax = t1 < tMax ? t1 : tMax;
            const float t2 = toHi / -l;
            if (t2 > tMax)
                return false;
            tMin = t2 > tMin ? t2 : tMin;
        }
        else if (toLo < 0.0f || toHi < 0.0f)
        {
            return false;
        }
    }
    outT = tMax;
    return true;
}

// Coplanar, or so nearly that the sphere through the points is not finite or
// meaningless: the tetrahedron is flat against the cube of its size.
bool AreNearlyCoplanar(const Vector3f* p)
{
    const Vector3f a = p[1] - p[0], b = p[2] - p[0], c = p[3] - p[0];
    float size = Magnitude(a);
    size = std::fmax(size, Magnitude(b));
    size = std::fmax(size, Magnitude(c));
    const float volume = std::fabs(Dot(a, Cross(b, c)));
    return !(volume > 1e-5f * size * size * size);
}
} // namespace

bool ClipPolysByPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t* outVertexCount,
                      Vector3f* outVertices, uint8_t* crossingCount, Vector3f* crossingPoints)
{
    const int n = vertexCount;
    if (n <= 2)
    {
        *outVertexCount = 0;
        return false;
    }

    bool behind[255];
    MarkBehind(vertices, n, plane, behind);

    int outCount = 0;
    const auto append = [&](const Vector3f& p)
    {
        if (outCount < kMaxListPoints)
            outVertices[outCount++] = p;
    };
    const auto appendCrossing = [&](const Vector3f& a, const Vector3f& b)
    {
        Vector3f crossing;
        if (!EdgeCrossing(plane, a, b, crossing))
            return;
        append(crossing);
        if (*crossingCount < kMaxListPoints)
            crossingPoints[(*crossingCount)++] = crossing;
    };

    for (int i = 0; i < n; ++i)
    {
        const int j = i + 1 < n ? i + 1 : 0;
        const Vector3f& vi = vertices[i];
        const Vector3f& vj = vertices[j];
        if (!behind[i] && !behind[j])
            append(vj);
        else if (!behind[i])
            appendCrossing(vi, vj);
        else if (!behind[j])
        {
            appendCrossing(vi, vj);
            append(vj);
        }
    }
    *outVertexCount = static_cast<uint8_t>(outCount);
    return outCount != 0;
}

void CalcHullBounds(const Vector3f* vertices, const uint8_t* vertexCounts, uint8_t polygonCount, const Plane& plane,
                    const Matrix4x4f& matrix, MinMaxAABB& bounds)
{
    PolygonSet<64, 128> clipped;
    Vector3f crossings[kMaxListPoints];
    uint8_t crossingCount = 0;

    const Vector3f* input = vertices;
    for (int i = 0; i < polygonCount; ++i)
    {
        const int n = vertexCounts[i];
        if (!clipped.CanClipMore())
            break;
        uint8_t count;
        ClipPolysByPlane(vertexCounts[i], input, plane, &count, clipped.vertices + clipped.vertexCount, &crossingCount,
                         crossings);
        clipped.Add(count);
        input += n;
    }

    for (int i = 0; i < clipped.vertexCount; ++i)
        bounds.Encapsulate(ProjectPoint(matrix, clipped.vertices[i]));

    if (bounds.m_Min.x < -1.0f)
        bounds.m_Min.x = -1.0f;
    if (bounds.m_Min.y < -1.0f)
        bounds.m_Min.y = -1.0f;
    if (bounds.m_Max.x > 1.0f)
        bounds.m_Max.x = 1.0f;
    if (bounds.m_Max.y > 1.0f)
        bounds.m_Max.y = 1.0f;
}

void CalculateFocusedLightHull(const Vector3f* c, const Vector3f& lightDirection, const MinMaxAABB& box,
                               dynamic_array<Vector3f>& outPoints)
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    // The inside of the box is in front of all six.
    const Plane planes[6] = {Plane(Vector3f(0, 1, 0), -lo.y), Plane(Vector3f(0, -1, 0), hi.y),
                             Plane(Vector3f(1, 0, 0), -lo.x), Plane(Vector3f(-1, 0, 0), hi.x),
                             Plane(Vector3f(0, 0, 1), -lo.z), Plane(Vector3f(0, 0, -1), hi.z)};

    typedef PolygonSet<128, 256> Set;
    Set sets[2];
    Set* current = &sets[0];
    Set* next = &sets[1];
    const int quads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    for (const int(&quad)[4] : quads)
    {
        for (int i = 0; i < 4; ++i)
            current->vertices[current->vertexCount + i] = c[quad[i]];
        current->Add(4);
    }

    size_t total = 0;
    for (int k = 0; k < 6; ++k)
    {
        Vector3f crossings[kMaxListPoints];
        uint8_t crossingCount = 0;
        next->polygonCount = 0;
        next->vertexCount = 0;

        const Vector3f* input = current->vertices;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            const int n = current->counts[i];
            if (next->CanClipMore())
            {
                uint8_t count;
                ClipPolysByPlane(static_cast<uint8_t>(n), input, planes[k], &count, next->vertices + next->vertexCount,
                                 &crossingCount, crossings);
                total += count;
                if (count != 0)
                    next->Add(count);
            }
            input += n;
        }
        // The crossing points close the cut: the cap polygon. The last cut
        // needs none, its vertices are already in the set.
        if (k < 5 && crossingCount != 0 && next->HasRoomToAdd(crossingCount))
        {
            for (int i = 0; i < crossingCount; ++i)
                next->vertices[next->vertexCount + i] = crossings[i];
            next->Add(crossingCount);
        }
        Set* done = current;
        current = next;
        next = done;
    }

    if (current->polygonCount == 0)
        return;

    if (outPoints.capacity() < 2 * total)
        outPoints.reserve(2 * total);
    const Vector3f away = -lightDirection;
    for (int i = 0; i < current->vertexCount; ++i)
    {
        const Vector3f& p = current->vertices[i];
        outPoints.push_back(p);
        float t;
        if (RayExit(p, lightDirection, box, t))
            outPoints.push_back(p + away * t);
    }
}

void CalculateBoundingSphereFromFrustumPoints(const Vector3f* corners, Vector3f& outCenter, float& outRadius)
{
    const Vector3f& c0 = corners[0];
    const Vector3f& c3 = corners[3];
    const Vector3f& c5 = corners[5];
    const Vector3f& c7 = corners[7];

    Vector3f center = (c5 + c7) * 0.5f;
    float sqrRadius = SqrMagnitude(c5 - center);
    if (SqrMagnitude(c0 - center) <= sqrRadius && SqrMagnitude(c3 - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }
    center = (c0 + c3) * 0.5f;
    sqrRadius = SqrMagnitude(c0 - center);
    if (SqrMagnitude(c5 - center) <= sqrRadius && SqrMagnitude(c7 - center) <= sqrRadius)
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }
    const Vector3f four[4] = {c0, c3, c5, c7};
    CalculateSphereFrom4Points(four, outCenter, outRadius);
}

void CalculateSphereFrom4Points(const Vector3f* p, Vector3f& outCenter, float& outRadius)
{
    if (AreNearlyCoplanar(p))
    {
        const Vector3f centroid = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
        float sqrRadius = 0.0f;
        for (int i = 0; i < 4; ++i)
            sqrRadius = std::fmax(sqrRadius, SqrMagnitude(p[i] - centroid));
        outCenter = centroid;
        outRadius = std::sqrt(sqrRadius);
        return;
    }

    float s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = SqrMagnitude(p[i]);
    // Each determinant is of the matrix whose row i holds the named values
    // of point i.
    enum Value
    {
        kX,
        kY,
        kZ,
        kS,
        kOne
    };
    const auto determinant = [&](Value v0, Value v1, Value v2, Value v3)
    {
        Matrix4x4f m;
        for (int i = 0; i < 4; ++i)
        {
            const float values[5] = {p[i].x, p[i].y, p[i].z, s[i], 1.0f};
            m.Get(i, 0) = values[v0];
            m.Get(i, 1) = values[v1];
            m.Get(i, 2) = values[v2];
            m.Get(i, 3) = values[v3];
        }
        return m.GetDeterminant();
    };
    const float a = determinant(kX, kY, kZ, kOne);
    const float dx = determinant(kS, kY, kZ, kOne);
    const float dy = determinant(kX, kS, kZ, kOne);
    const float dz = determinant(kX, kY, kS, kOne);
    const float c = determinant(kS, kX, kY, kZ);

    const Vector3f center(0.5f * dx / a, 0.5f * dy / a, 0.5f * dz / a);
    outCenter = center;
    outRadius = std::sqrt(center.x * center.x + center.y * center.y + center.z * center.z - c / a);
}

void CalculateSpotLightBounds(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld,
                              SpotLightBounds& outBounds)
{
    const float r = range / cotanHalfSpotAngle;
    outBounds.points[0] = lightToWorld.GetPosition();
    outBounds.points[1] = lightToWorld.MultiplyPoint3(Vector3f(-r, -r, range));
    outBounds.points[2] = lightToWorld.MultiplyPoint3(Vector3f(r, -r, range));
    outBounds.points[3] = lightToWorld.MultiplyPoint3(Vector3f(r, r, range));
    outBounds.points[4] = lightToWorld.MultiplyPoint3(Vector3f(-r, r, range));
}

void CalculateSpotLightMinSphere(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld,
                                 Sphere& outSphere)
{
    const float r = range / cotanHalfSpotAngle;
    const float radius = (r * r + range * range) / (2.0f * range);
    outSphere.m_Center = lightToWorld.MultiplyPoint3(Vector3f(0.0f, 0.0f, radius));
    outSphere.m_Radius = radius;
}

int ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int8_t* sides,
                            Vector3f* outVertices)
{
    const int n = vertexCount;
    if (n <= 0)
        return n;

    const float kOnPlane = 0.001f;
    bool anyBehind = false, anyInFront = false;
    for (int i = 0; i < n; ++i)
    {
        const float s = SignedDistance(plane, vertices[i]);
        sides[i] = s > kOnPlane ? 1 : (s < -kOnPlane ? -1 : 0);
        anyBehind |= sides[i] < 0;
        anyInFront |= sides[i] > 0;
    }
    if (!anyBehind)
    {
        for (int i = 0; i < n; ++i)
            outVertices[i] = vertices[i];
        return n;
    }
    if (!anyInFront)
        return 0;

    // The point on the plane between a and b.
    const auto crossing = [&](const Vector3f& a, const Vector3f& b)
    {
        const float sa = SignedDistance(plane, a), sb = SignedDistance(plane, b);
        const float t = sa / (sa - sb);
        return a - (a - b) * t;
    };
    int outCount = 0;
    for (int i = 0; i < n; ++i)
    {
        const int h = i == 0 ? n - 1 : i - 1;
        if (sides[i] != -1)
        {
            if (sides[i] == 1 && sides[h] == -1)
                outVertices[outCount++] = crossing(vertices[h], vertices[i]);
            outVertices[outCount++] = vertices[i];
        }
        else if (sides[h] == 1)
        {
            outVertices[outCount++] = crossing(vertices[i], vertices[h]);
        }
    }
    return outCount;
}
