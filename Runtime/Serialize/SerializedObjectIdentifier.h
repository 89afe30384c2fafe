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

// A stored object's identity across all loaded files: the index of its file
// in the persistent manager's path table and its identifier in that file.
// File index -1 stands for no file. Ordered by file index, then by the
// signed local identifier, so the objects of one file are a contiguous run.
struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int32_t fileIndex, int64_t localIdentifier)
        : serializedFileIndex(fileIndex), localIdentifierInFile(localIdentifier)
    {
    }

    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.localIdentifierInFile < b.localIdentifierInFile;
    }
    friend bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
    }
    friend bool operator!=(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return !(a == b);
    }
};
