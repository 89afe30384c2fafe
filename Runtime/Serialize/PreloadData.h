#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Containers/ConstantString.h"

// The asset that lists the objects a file set needs loaded before anything
// else: the object with local ID 1 of a scene's shared-assets file and of
// the global managers' asset file. A scene load reads its list first; the
// start-up load of the global managers reads it with GetInstanceIDArray.
//
// Stored form, field by field (every transfer kind follows it):
//   "m_Name"          string (the NamedObject fields)
//   "m_Assets"        vector of "PPtr<Object>" {"m_FileID" int, "m_PathID"
//                     SInt64}, aligned to 4 bytes after the array
//   "m_Dependencies"  vector of string, aligned after each string and after
//                     the array
// Main thread, except that the loading thread reads it.
class PreloadData : public NamedObject
{
    KAVEX_DECLARE_OBJECT(PreloadData, NamedObject);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Holds only references to assets it is made to load, never ones that
    // keep them alive.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    void ThreadedCleanup() {}

    // Resizes `out` (keeping its own label) to the number of listed objects
    // and copies their instance IDs into it, in list order.
    void GetInstanceIDArray(dynamic_array<int>& out) const;

    // The objects to preload, in the order they are to be read.
    dynamic_array<PPtr<Object>> m_Assets{kMemDynamicArray};
    // Asset bundles whose preload data must be loaded too.
    std::vector<ConstantString> m_Dependencies;

protected:
    ~PreloadData() override {}
};

template<>
const ConstVariantRef* RegisterAttributes<PreloadData>(unsigned long& count);
