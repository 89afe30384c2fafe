#include "Runtime/Utilities/SortedHashArray.h"

namespace SortedHashArrayDetail
{
ProfilerInformation gSortMarker("SortedHashArray.sort", "Internal");
}
