#pragma once

#include <cstdint>

// The stored form of a reference inside one serialized file: a file index
// local to that file and the object's identifier in the file it lives in.
// (0, 0) is no object.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};
