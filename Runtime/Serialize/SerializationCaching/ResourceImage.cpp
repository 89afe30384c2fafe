#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"

#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FileUtilities.h"

const char* const kResourceImageExtensions[kNbResourceImages] = {"resG", "res", "resS"};

ResourceImage::ResourceImage(const core::string& path) : m_Path(path), m_Data(nullptr), m_Size(0)
{
    const uint64_t length = GetFileLength(path);
    // Offsets into an image are 32-bit on disk: a larger side file cannot
    // be addressed and is not loaded; nor is a missing one.
    bool complete = IsFileCreated(path) && length <= std::numeric_limits<uint32_t>::max();
    if (complete)
    {
        m_Size = static_cast<uint32_t>(length);
        m_Data = static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(kMemResource, m_Size != 0 ? m_Size : 1, 16));
        complete = m_Size == 0 || ReadFromFile(path, m_Data, 0, m_Size);
        if (!complete)
            memset(m_Data, 0, m_Size);
    }
    if (!complete)
        ErrorString("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
    KAVEX_FREE(kMemResource, m_Data);
}

void ResourceImageGroup::Cleanup()
{
    for (ResourceImage*& image : resourceImages)
    {
        KAVEX_DELETE(image, kMemFile);
        image = nullptr;
    }
}

void ResourceImageGroup::TakeFrom(ResourceImageGroup& other)
{
    for (int i = 0; i < kNbResourceImages; ++i)
    {
        KAVEX_DELETE(resourceImages[i], kMemFile);
        resourceImages[i] = other.resourceImages[i];
        other.resourceImages[i] = nullptr;
    }
}
