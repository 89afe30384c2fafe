#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Compression/Lz4Compressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"
#include "Runtime/Utilities/Format.h"

Compressor* CreateCompressor(CompressionType type, const MemLabelId& label)
{
    switch (type)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLz4:
            return KAVEX_NEW(Lz4Compressor, label)();
        default:
            ErrorString(
                Format("Compressing this format (%d) is not supported on this platform.", static_cast<int>(type)));
            return nullptr;
    }
}

Decompressor* CreateDecompressor(CompressionType type, const MemLabelId& label)
{
    switch (type)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLzma:
            return KAVEX_NEW(LzmaDecompressor, label)();
        case kCompressionLz4:
        case kCompressionLz4HC:
            return KAVEX_NEW(Lz4Decompressor, label)();
        default:
            ErrorString(
                Format("Decompressing this format (%d) is not supported on this platform.", static_cast<int>(type)));
            return nullptr;
    }
}
