#pragma once

// Moeller's interval-overlap test of the triangles (a0, a1, a2) and
// (b0, b1, b2), in the variant that also returns the segment where they meet.
// Returns 1 when they intersect, else 0. Signed distances to the other
// triangle's plane below 1e-6 in magnitude count as 0.
// - When all corners of either triangle lie strictly on one side of the
//   other's plane it returns 0 and leaves *coplanar unwritten.
// - Otherwise *coplanar becomes 1 when the triangles lie in one plane (the
//   result is then the in-plane overlap test and no segment is written), or
//   0; on an intersection that is not coplanar the two end points of the
//   segment are written.
int tri_tri_intersect_with_isectline(const float a0[3], const float a1[3], const float a2[3], const float b0[3],
                                     const float b1[3], const float b2[3], int* coplanar, float segmentStart[3],
                                     float segmentEnd[3]);
