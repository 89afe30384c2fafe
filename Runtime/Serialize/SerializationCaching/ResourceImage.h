#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

// Which side file of a serialized file a payload lives in. The side file's
// path is the serialized file's path with the extension of its slot in
// kResourceImageExtensions appended.
enum ActiveResourceImage
{
    kResourceImageGPU = 0,    // "resG", held in memory
    kResourceImageNotGPU = 1, // "res", held in memory
    kStreamingResourceImage = 2, // "resS", never loaded whole: read on demand
    kNbResourceImages = 3
};

extern const char* const kResourceImageExtensions[kNbResourceImages];

// One side file loaded whole into memory (label kMemResource, 16-byte
// aligned). Read-only after construction; readable from any thread.
class ResourceImage
{
public:
    // Reads the whole file at `path`. A failed read logs "Resource image
    // couldn't be loaded completely" and keeps the buffer (its unread bytes
    // are zero).
    explicit ResourceImage(const core::string& path);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const core::string& GetPath() const { return m_Path; }
    uint8_t* GetData() const { return m_Data; }
    // In bytes; side files are addressed with 32-bit offsets.
    uint32_t GetSize() const { return m_Size; }

private:
    core::string m_Path;
    uint8_t* m_Data;
    uint32_t m_Size;
};

// The three images of one serialized file, indexed by ActiveResourceImage.
// The group owns them (allocated with kMemFile): Cleanup, TakeFrom and the
// destructor delete them.
struct ResourceImageGroup
{
    ResourceImage* resourceImages[kNbResourceImages] = {nullptr, nullptr, nullptr};

    ResourceImageGroup() = default;
    ResourceImageGroup(const ResourceImageGroup&) = delete;
    ResourceImageGroup& operator=(const ResourceImageGroup&) = delete;
    ~ResourceImageGroup() { Cleanup(); }

    // Deletes the images and empties the slots.
    void Cleanup();
    // Moves the images of `other` in (deleting the ones held), leaving it
    // empty.
    void TakeFrom(ResourceImageGroup& other);
};
