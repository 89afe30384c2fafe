#include "Runtime/Transform/TransformMarkers.h"

ProfilerInformation gSetParentProfile("Transform.SetParent", kProfilerOther, 0);
ProfilerInformation gSetCapacityProfile("Transform.SetHierarchyCapacity", kProfilerOther, 0);
ProfilerInformation gTransformChangedDispatch("TransformChangedDispatch", kProfilerOther, 0);
