#pragma once

#include <cstdint>

// Flags that a record's Transfer attaches to the field it is transferring.
// Only the bits that records outside the serialization code set are named
// here; the serialization code owns the full set.
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    // The field is not shown by inspectors (object references, names).
    kHideInEditorMask = 1u << 0,
    // Small fixed records (vectors, quaternions, colours) are written on one
    // line by text writers.
    kTransferUsingFlowMappingStyle = 1u << 21,
};
