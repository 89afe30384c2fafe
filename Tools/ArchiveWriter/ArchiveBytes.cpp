#include "Tools/ArchiveWriter/ArchiveBytes.h"

#include <lzma.h>

namespace archive_bytes
{
Bytes LzmaStream(const Bytes& data, uint32_t preset)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, preset);
    options.dict_size = 1 << 20;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes out(data.size() + data.size() / 2 + 1024);
    out[0] = uint8_t((options.pb * 5 + options.lp) * 9 + options.lc);
    for (int i = 0; i < 4; ++i)
        out[1 + i] = uint8_t(options.dict_size >> (8 * i));
    size_t position = 5;
    if (lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), out.data(), &position, out.size()) !=
        LZMA_OK)
        return Bytes();
    out.resize(position);
    return out;
}

Bytes LegacyDirectory(const std::vector<ArchiveStorageHeader::Node>& nodes)
{
    ArchiveBytes directory;
    directory.U32(uint32_t(nodes.size()));
    for (const ArchiveStorageHeader::Node& node : nodes)
        directory.Text(node.path.c_str()).U32(uint32_t(node.offset)).U32(uint32_t(node.size));
    return directory.bytes;
}

Bytes LegacyWebStored(const Bytes& stream, uint8_t filler, uint32_t preset)
{
    const Bytes lzma = LzmaStream(stream, preset);
    if (lzma.size() < 5)
        return Bytes();
    Bytes stored(lzma.begin(), lzma.begin() + 5);
    stored.insert(stored.end(), 8, filler);
    stored.insert(stored.end(), lzma.begin() + 5, lzma.end());
    return stored;
}

ArchiveBytes LegacyStreamHeader(const char* signature, uint32_t version, const std::vector<LegacyLevel>& levels,
                                uint32_t storedSize)
{
    ArchiveBytes file;
    file.Text(signature).U32(version).Text("2.x.x").Text("legacy");
    if (version >= 4)
        file.Zeros(16).U32(0);
    file.U32(0);
    const size_t headerSizeAt = file.Size();
    file.U32(0).U32(1).U32(uint32_t(levels.size()));
    for (const LegacyLevel& level : levels)
        file.U32(level.compressed).U32(level.uncompressed);
    const size_t fileSizeAt = file.Size();
    if (version >= 2)
        file.U32(0);
    if (version >= 3)
        file.U32(0);
    const uint32_t headerSize = uint32_t(file.Size());
    file.PatchU32(headerSizeAt, headerSize);
    if (version >= 2)
        file.PatchU32(fileSizeAt, headerSize + storedSize);
    return file;
}
} // namespace archive_bytes
