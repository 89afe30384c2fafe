#pragma once

#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"

// The asset that lists the objects a file set needs loaded before anything
// else; it is the object with local file ID 1 of a scene's shared-assets
// file and of the global managers' assets file.
//
// As far as the start-up load of the global managers uses it: the list of
// objects and the names of the asset bundles it depends on, stored after
// the name in this order ("m_Assets", "m_Dependencies").
class PreloadData : public NamedObject
{
    KAVEX_DECLARE_OBJECT(PreloadData, NamedObject);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    void ThreadedCleanup() {}

    // Resizes `out` (keeping its label) to the number of listed objects and
    // copies their instance IDs into it, in list order.
    void GetInstanceIDArray(dynamic_array<int>& out) const;

    // The objects to preload, in the order they are to be read.
    dynamic_array<PPtr<Object>> m_Assets{kMemDynamicArray};
    // Asset bundles whose preload data must be loaded too.
    std::vector<core::string> m_Dependencies;

protected:
    ~PreloadData() override {}
};

template<>
const ConstVariantRef* RegisterAttributes<PreloadData>(unsigned long& count);
