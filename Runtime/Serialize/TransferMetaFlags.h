#pragma once

#include <cstdint>

// The two flag sets every transfer shares. Kept free of anything above the
// general utilities: the math and container headers include it for their
// Transfer templates.

// What a whole transfer run is for. The values are stored in files' flag
// words and passed between layers, so they never change.
enum TransferInstructionFlags : uint32_t
{
    // A plain run; the reference collector's remap passes use it.
    kTransferNone = 0,
    // The stream belongs to a serialized file: object references are stored
    // as file-local identifiers and converted from and to instance IDs.
    kTransferFromSerializedFile = 0x1,
    // Type-tree generation gives nodes flagged kMetaIndexExempt the index -1.
    kTransferExemptIndices = 0x20,
    // Object cloning's remap and read passes.
    kTransferCloning = 0x80,
    // Every read of a file that a serialized file opened for reading.
    kTransferFileData = 0x100,
    // The data has the other byte order.
    kTransferSwapEndian = 0x200,
    // A type tree generated to be compared with a stored one.
    kTransferTypeTreeCompare = 0x2000,
    // The hierarchy links (a game object's components, a component's game
    // object, a transform's children and father) are left out of the run.
    kTransferSkipHierarchy = 0x4000,
    // Directly held object pointers read from a file are preallocated for a
    // read off the main thread.
    kTransferThreadedRead = 0x800000,
    // Objects read get hide flags 63; files without type trees skip the
    // engine-version check.
    kTransferLoadHidden = 0x1000000,
    // The reference passes of unused-asset collection (with 0x2000).
    kTransferReferenceScan = 0x2000000,
    // The build target takes relocatable blobs.
    kTransferAllowBlobification = 0x4000000,
    // Object cloning's read pass.
    kTransferCloneRead = 0x10000000
};

constexpr TransferInstructionFlags operator|(TransferInstructionFlags a, TransferInstructionFlags b)
{
    return static_cast<TransferInstructionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

// Flags attached to one field (and to its type-tree node). Given flags
// combine with those of the enclosing fields.
enum TransferMetaFlags : uint32_t
{
    kMetaNone = 0,
    // Inner parts of a value (a string's characters, a reference's file and
    // path IDs); inherited by their children.
    kMetaHidden = 0x1,
    // A reference whose target belongs with the referencing object; the
    // reference collector follows only these.
    kMetaStrongReference = 0x40,
    // The node takes no index when the run has kTransferExemptIndices.
    kMetaIndexExempt = 0x1000,
    // The stream is aligned to 4 bytes after this field.
    kMetaAlignAfter = 0x4000,
    // Some descendant carries kMetaAlignAfter; never inherited downward.
    kMetaChildAligns = 0x8000,
    // Animation never binds to the field (long texts, raw data).
    kMetaDontAnimate = 0x4000000,
    // Small fixed records (vectors, quaternions, colours) are written on one
    // line by text writers.
    kTransferUsingFlowMappingStyle = 1u << 21
};

constexpr TransferMetaFlags operator|(TransferMetaFlags a, TransferMetaFlags b)
{
    return static_cast<TransferMetaFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
