#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// Polyline simplification (Ramer-Douglas-Peucker with an explicit work
// stack, so the depth does not follow the line's shape): appends to `kept`
// the indices of the points to keep, so that every dropped point lies within
// `tolerance` of the line through the kept neighbours it falls between.
//
// For two points or more, indices 0 and count - 1 are kept, every kept
// index occurs once, and the whole of `kept` (what it held included) is
// sorted ascending once three points or more were given. Fewer than two
// points append nothing. A negative tolerance acts as its magnitude; a NaN
// tolerance keeps only the two ends. Distances are to the infinite line
// through a segment's ends, not to the segment. The points are only read;
// calls on different data may run on any threads at once.
void SimplifyLine(const Vector3f* points, int count, float tolerance, dynamic_array<int>& kept);
void SimplifyLine(const Vector2f* points, int count, float tolerance, dynamic_array<int>& kept);
