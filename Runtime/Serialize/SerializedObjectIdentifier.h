#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/KavexGUID.h"

// The identities of stored objects and of the files that hold them.
//
// A stored object is known globally by the index of its file in the
// persistent manager's path table plus its 64-bit identifier inside that
// file. Inside a file, a reference names its target's file relative to the
// file itself: 0 is the file, n >= 1 its n-th external reference.

// The global identity of a stored object. File index -1 means none.
// Ordered by file index, then by the signed local identifier.
struct SerializedObjectIdentifier
{
    int32_t serializedFileIndex;
    int64_t localIdentifierInFile;

    SerializedObjectIdentifier() : serializedFileIndex(-1), localIdentifierInFile(0) {}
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

// "{serializedFileIndex 1 localIdentifierInFile 5}", for diagnostics.
core::string SerializedObjectIdentifierToString(const SerializedObjectIdentifier& identifier);

// The stored form of a reference inside one serialized file: a file index
// local to that file and the object's identifier in the file it lives in.
// A local identifier of 0 is a null reference.
struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;

    LocalSerializedObjectIdentifier() = default;
    LocalSerializedObjectIdentifier(int32_t fileIndex, int64_t localIdentifier)
        : localSerializedFileIndex(fileIndex), localIdentifierInFile(localIdentifier)
    {
    }

    friend bool operator==(const LocalSerializedObjectIdentifier& a, const LocalSerializedObjectIdentifier& b)
    {
        return a.localSerializedFileIndex == b.localSerializedFileIndex &&
               a.localIdentifierInFile == b.localIdentifierInFile;
    }
    friend bool operator!=(const LocalSerializedObjectIdentifier& a, const LocalSerializedObjectIdentifier& b)
    {
        return !(a == b);
    }
};

// A serialized file's reference to another file. The persistent manager
// uses only the path; the identifiers it builds carry a zero GUID and type 0.
struct FileIdentifier
{
    core::string pathName;
    KavexGUID guid;
    int32_t type = 0;

    FileIdentifier() = default;
    explicit FileIdentifier(const core::string& path) : pathName(path) {}
};
