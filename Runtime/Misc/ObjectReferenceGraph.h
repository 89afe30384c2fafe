#pragma once

#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;

// The direct references of every loaded object, for memory snapshots, and
// the objects the collection's roots hold, in six named groups. objects gets
// every loaded object (its index is its number below); referenceCounts one
// count per object and then one per group; references the lists the counts
// measure, concatenated in that order; rootNames the group names (static
// texts). Without collectReferences only objects is filled, the counts are
// all 0 and the other arrays are empty. Nothing is loaded or destroyed.
// Main thread.
void CalculateAllObjectReferences(dynamic_array<Object*>& objects, dynamic_array<const char*>& rootNames,
                                  dynamic_array<unsigned int>& referenceCounts, dynamic_array<unsigned int>& references,
                                  bool collectReferences);
