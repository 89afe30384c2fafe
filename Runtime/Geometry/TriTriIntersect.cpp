#include "Runtime/Geometry/TriTriIntersect.h"

#include <cmath>

namespace
{
const double kPlaneEpsilon = 1e-6;

inline void Sub(float out[3], const float a[3], const float b[3])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

inline void CrossProduct(float out[3], const float a[3], const float b[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

inline float DotProduct(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void Copy(float out[3], const float a[3])
{
    out[0] = a[0];
    out[1] = a[1];
    out[2] = a[2];
}

inline float FlushTiny(float distance)
{
    return std::fabs(static_cast<double>(distance)) < kPlaneEpsilon ? 0.0f : distance;
}

// The triangle's stretch along the line of the two planes, from the corner
// `apex` that lies alone on its side across the two edges that leave it:
// parameters along the line and the points where those edges cross the
// other plane.
void EdgeCrossings(const float* apex, const float* v1, const float* v2, float projApex, float proj1, float proj2,
                   float dApex, float d1, float d2, float& outT0, float& outT1, float point0[3], float point1[3])
{
    float ratio = dApex / (dApex - d1);
    outT0 = projApex + (proj1 - projApex) * ratio;
    for (int i = 0; i < 3; ++i)
        point0[i] = apex[i] + (v1[i] - apex[i]) * ratio;
    ratio = dApex / (dApex - d2);
    outT1 = projApex + (proj2 - projApex) * ratio;
    for (int i = 0; i < 3; ++i)
        point1[i] = apex[i] + (v2[i] - apex[i]) * ratio;
}

// Returns 1 when all three distances are zero (the triangles are coplanar);
// otherwise computes the interval and its end points and returns 0.
int compute_intervals_isectline(const float* v0, const float* v1, const float* v2, float p0, float p1, float p2,
                                float d0, float d1, float d2, float d0d1, float d0d2, float& outT0, float& outT1,
                                float point0[3], float point1[3])
{
    if (d0d1 > 0.0f)
        // v0 and v1 on one side, v2 on the other side or on the plane.
        EdgeCrossings(v2, v0, v1, p2, p0, p1, d2, d0, d1, outT0, outT1, point0, point1);
    else if (d0d2 > 0.0f)
        EdgeCrossings(v1, v0, v2, p1, p0, p2, d1, d0, d2, outT0, outT1, point0, point1);
    else if (d1 * d2 > 0.0f || d0 != 0.0f)
        EdgeCrossings(v0, v1, v2, p0, p1, p2, d0, d1, d2, outT0, outT1, point0, point1);
    else if (d1 != 0.0f)
        EdgeCrossings(v1, v0, v2, p1, p0, p2, d1, d0, d2, outT0, outT1, point0, point1);
    else if (d2 != 0.0f)
        EdgeCrossings(v2, v0, v1, p2, p0, p1, d2, d0, d1, outT0, outT1, point0, point1);
    else
        return 1;
    return 0;
}

// In-plane tests after projection onto the axis plane (i0, i1).
struct Projection
{
    int i0, i1;
};

// Does the edge from v0 along (ax, ay) cross the edge u0-u1?
bool EdgeEdge(const Projection& pr, float ax, float ay, const float* v0, const float* u0, const float* u1)
{
    const float bx = u0[pr.i0] - u1[pr.i0];
    const float by = u0[pr.i1] - u1[pr.i1];
    const float cx = v0[pr.i0] - u0[pr.i0];
    const float cy = v0[pr.i1] - u0[pr.i1];
    const float f = ay * bx - ax * by;
    const float d = by * cx - bx * cy;
    if ((f > 0.0f && d >= 0.0f && d <= f) || (f < 0.0f && d <= 0.0f && d >= f))
    {
        const float e = ax * cy - ay * cx;
        if (f > 0.0f)
            return e >= 0.0f && e <= f;
        return e <= 0.0f && e >= f;
    }
    return false;
}

bool EdgeAgainstTriangleEdges(const Projection& pr, const float* v0, const float* v1, const float* u0, const float* u1,
                              const float* u2)
{
    const float ax = v1[pr.i0] - v0[pr.i0];
    const float ay = v1[pr.i1] - v0[pr.i1];
    return EdgeEdge(pr, ax, ay, v0, u0, u1) || EdgeEdge(pr, ax, ay, v0, u1, u2) || EdgeEdge(pr, ax, ay, v0, u2, u0);
}

bool PointInTriangle(const Projection& pr, const float* p, const float* u0, const float* u1, const float* u2)
{
    const float* corners[3] = {u0, u1, u2};
    float side[3];
    for (int k = 0; k < 3; ++k)
    {
        const float* from = corners[k];
        const float* to = corners[(k + 1) % 3];
        const float a = to[pr.i1] - from[pr.i1];
        const float b = -(to[pr.i0] - from[pr.i0]);
        const float c = -a * from[pr.i0] - b * from[pr.i1];
        side[k] = a * p[pr.i0] + b * p[pr.i1] + c;
    }
    return side[0] * side[1] > 0.0f && side[0] * side[2] > 0.0f;
}

int CoplanarTriTri(const float normal[3], const float* v0, const float* v1, const float* v2, const float* u0,
                   const float* u1, const float* u2)
{
    // Project onto the axis plane in which the triangles have the largest area.
    const float a0 = std::fabs(normal[0]), a1 = std::fabs(normal[1]), a2 = std::fabs(normal[2]);
    Projection pr;
    if (a0 > a1)
    {
        if (a0 > a2)
            pr = {1, 2};
        else
            pr = {0, 1};
    }
    else
    {
        if (a2 > a1)
            pr = {0, 1};
        else
            pr = {0, 2};
    }

    if (EdgeAgainstTriangleEdges(pr, v0, v1, u0, u1, u2) || EdgeAgainstTriangleEdges(pr, v1, v2, u0, u1, u2) ||
        EdgeAgainstTriangleEdges(pr, v2, v0, u0, u1, u2))
        return 1;
    // One triangle wholly inside the other.
    if (PointInTriangle(pr, v0, u0, u1, u2) || PointInTriangle(pr, u0, v0, v1, v2))
        return 1;
    return 0;
}
} // namespace

int tri_tri_intersect_with_isectline(const float a0[3], const float a1[3], const float a2[3], const float b0[3],
                                     const float b1[3], const float b2[3], int* coplanar, float segmentStart[3],
                                     float segmentEnd[3])
{
    float e1[3], e2[3];

    // Plane of the first triangle: n1 . x + d1 = 0.
    float n1[3];
    Sub(e1, a1, a0);
    Sub(e2, a2, a0);
    CrossProduct(n1, e1, e2);
    const float d1 = -DotProduct(n1, a0);
    const float du0 = FlushTiny(DotProduct(n1, b0) + d1);
    const float du1 = FlushTiny(DotProduct(n1, b1) + d1);
    const float du2 = FlushTiny(DotProduct(n1, b2) + d1);
    const float du0du1 = du0 * du1;
    const float du0du2 = du0 * du2;
    if (du0du1 > 0.0f && du0du2 > 0.0f)
        return 0;

    // Plane of the second triangle.
    float n2[3];
    Sub(e1, b1, b0);
    Sub(e2, b2, b0);
    CrossProduct(n2, e1, e2);
    const float d2 = -DotProduct(n2, b0);
    const float dv0 = FlushTiny(DotProduct(n2, a0) + d2);
    const float dv1 = FlushTiny(DotProduct(n2, a1) + d2);
    const float dv2 = FlushTiny(DotProduct(n2, a2) + d2);
    const float dv0dv1 = dv0 * dv1;
    const float dv0dv2 = dv0 * dv2;
    if (dv0dv1 > 0.0f && dv0dv2 > 0.0f)
        return 0;

    // Direction of the line where the planes meet; the corners are projected
    // onto its largest axis.
    float direction[3];
    CrossProduct(direction, n1, n2);
    int axis = 0;
    float largest = std::fabs(direction[0]);
    if (std::fabs(direction[1]) > largest)
    {
        largest = std::fabs(direction[1]);
        axis = 1;
    }
    if (std::fabs(direction[2]) > largest)
        axis = 2;

    float interval1[2], interval2[2];
    float pointA0[3], pointA1[3], pointB0[3], pointB1[3];
    *coplanar = compute_intervals_isectline(a0, a1, a2, a0[axis], a1[axis], a2[axis], dv0, dv1, dv2, dv0dv1, dv0dv2,
                                            interval1[0], interval1[1], pointA0, pointA1);
    if (*coplanar)
        return CoplanarTriTri(n1, a0, a1, a2, b0, b1, b2);
    compute_intervals_isectline(b0, b1, b2, b0[axis], b1[axis], b2[axis], du0, du1, du2, du0du1, du0du2, interval2[0],
                                interval2[1], pointB0, pointB1);

    // Sort each interval; remember which end point went first.
    int smallest1 = 0, smallest2 = 0;
    if (interval1[0] > interval1[1])
    {
        const float t = interval1[0];
        interval1[0] = interval1[1];
        interval1[1] = t;
        smallest1 = 1;
    }
    if (interval2[0] > interval2[1])
    {
        const float t = interval2[0];
        interval2[0] = interval2[1];
        interval2[1] = t;
        smallest2 = 1;
    }
    if (interval1[1] < interval2[0] || interval2[1] < interval1[0])
        return 0;

    const float* lowA = smallest1 == 0 ? pointA0 : pointA1;
    const float* highA = smallest1 == 0 ? pointA1 : pointA0;
    const float* lowB = smallest2 == 0 ? pointB0 : pointB1;
    const float* highB = smallest2 == 0 ? pointB1 : pointB0;
    // The overlap runs from the larger of the two low ends to the smaller of
    // the two high ends.
    if (interval2[0] < interval1[0])
    {
        Copy(segmentStart, lowA);
        Copy(segmentEnd, interval2[1] < interval1[1] ? highB : highA);
    }
    else
    {
        Copy(segmentStart, lowB);
        Copy(segmentEnd, interval2[1] > interval1[1] ? highA : highB);
    }
    return 1;
}
