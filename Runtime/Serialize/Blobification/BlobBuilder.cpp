#include "Runtime/Serialize/Blobification/BlobBuilder.h"

BlobBuilder::BlobBuilder(MemLabelId label, unsigned long pageSize)
    : m_PageSize(static_cast<uint32_t>(pageSize)), m_Label(SetCurrentMemoryOwner(label)), m_Pages(m_Label)
{
    AllocatePage(pageSize, 0);
}

BlobBuilder::~BlobBuilder()
{
    for (Page& page : m_Pages)
        free_alloc_internal(page.data, m_Label);
}

BlobBuilder::Page& BlobBuilder::AllocatePage(unsigned long size, unsigned long blobOffset)
{
    Page page;
    page.data = static_cast<unsigned char*>(
        malloc_internal(size != 0 ? size : 1, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    memset(page.data, 0, size);
    page.blobOffset = static_cast<uint32_t>(blobOffset);
    page.used = 0;
    page.size = static_cast<uint32_t>(size);
    m_Pages.push_back(page);
    return m_Pages.back();
}

void* BlobBuilder::Allocate(unsigned long size, unsigned long align)
{
    Page& page = m_Pages.back();
    const uint64_t end = uint64_t(page.blobOffset) + page.used;
    const uint64_t padding = (align - (end & (align - 1))) & (align - 1);
    if (page.used + padding + size < page.size)
    {
        page.used = static_cast<uint32_t>(page.used + padding + size);
        return page.data + page.used - size;
    }
    // The padding stays with the closed page; a large allocation gets a page
    // of its own, rounded up to the page size.
    page.used = static_cast<uint32_t>(page.used + padding);
    const unsigned long wanted = size > m_PageSize ? size : m_PageSize;
    const unsigned long pageBytes = (wanted + m_PageSize - 1) / m_PageSize * m_PageSize;
    Page& fresh = AllocatePage(pageBytes, static_cast<unsigned long>(end + padding));
    fresh.used = static_cast<uint32_t>(size);
    return fresh.data;
}

uint32_t BlobBuilder::PtrToOffset(const void* pointer) const
{
    const unsigned char* p = static_cast<const unsigned char*>(pointer);
    for (size_t i = m_Pages.size(); i-- > 0;)
    {
        const Page& page = m_Pages[i];
        if (p >= page.data && p <= page.data + page.used)
            return page.blobOffset + static_cast<uint32_t>(p - page.data);
    }
    return 0;
}

uint32_t BlobBuilder::CountUsedSize(int page) const
{
    uint32_t total = 0;
    for (int i = 0; i <= page && i < static_cast<int>(m_Pages.size()); ++i)
        total += m_Pages[i].used;
    return total;
}

uint32_t BlobBuilder::CountBlobSize() const
{
    return m_Pages.back().blobOffset + m_Pages.back().used;
}

void BlobBuilder::CreateBlob(dynamic_array<unsigned char>& out) const
{
    out.resize_uninitialized(CountBlobSize());
    CopyBlob(out.data());
}

void BlobBuilder::CopyBlob(unsigned char* destination) const
{
    size_t at = 0;
    for (const Page& page : m_Pages)
    {
        if (page.used != 0)
            memcpy(destination + at, page.data, page.used);
        at += page.used;
    }
}

void CopyConstructBlobString(BlobBuilder& builder, const char* text, BlobString& out)
{
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(builder.Allocate(length + 1, 1));
    if (copy == nullptr)
    {
        out.m_Text.m_Offset = 0;
        return;
    }
    memcpy(copy, text, length + 1);
    builder.SetOffsetPtr(out.m_Text, static_cast<const char*>(copy));
}
