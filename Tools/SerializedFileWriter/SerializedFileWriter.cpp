#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
class ByteSink
{
public:
    ByteSink(std::vector<uint8_t>& out, bool bigEndian) : m_Out(out), m_BigEndian(bigEndian) {}

    template<class T>
    void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (m_BigEndian)
            std::reverse(bytes, bytes + sizeof(T));
        m_Out.insert(m_Out.end(), bytes, bytes + sizeof(T));
    }
    void PutWords(const uint32_t (&words)[4])
    {
        for (uint32_t word : words)
            Put(word);
    }
    void PutString(const std::string& text)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Out.push_back(0);
    }
    void PutBytes(const std::vector<uint8_t>& bytes) { m_Out.insert(m_Out.end(), bytes.begin(), bytes.end()); }
    // Pads with zeros to a multiple of 4 from `base`.
    void Align4(size_t base)
    {
        while ((m_Out.size() - base) % 4 != 0)
            m_Out.push_back(0);
    }

private:
    std::vector<uint8_t>& m_Out;
    bool m_BigEndian;
};

void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at + 0] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}

size_t AlignUp(size_t value, size_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}
} // namespace

std::vector<uint8_t> SerializedFileWriter::StoredTypeTree(const TypeTree& tree, int version, bool bigEndian)
{
    dynamic_array<unsigned char> bytes(kMemTempAlloc);
    if (SerializedFileLayout{version}.TypeTreeIsBlob())
        WriteTypeTree(tree, bytes, bigEndian);
    else
        WriteTypeTreeNodeByNode(tree, bytes, version, bigEndian);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

SerializedFileWriter::SerializedFileWriter(int formatVersion, bool isBigEndian)
    : version(formatVersion), bigEndian(isBigEndian)
{
}

int SerializedFileWriter::AddType(int32_t classID, bool stripped, int16_t scriptTypeIndex)
{
    Type type;
    type.classID = classID;
    type.stripped = stripped;
    type.scriptTypeIndex = scriptTypeIndex;
    types.push_back(type);
    return static_cast<int>(types.size() - 1);
}

SerializedFileWriter::Object& SerializedFileWriter::AddObject(int64_t fileID, int typeIndex, const void* bytes,
                                                              size_t size)
{
    Object object;
    object.fileID = fileID;
    const Type& type = types.at(static_cast<size_t>(typeIndex));
    object.type = version >= 16 ? typeIndex : type.classID;
    object.classID = static_cast<int16_t>(type.classID);
    object.scriptTypeIndex = type.scriptTypeIndex;
    object.stripped = type.stripped;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    object.bytes.assign(begin, begin + size);
    objects.push_back(object);
    return objects.back();
}

int SerializedFileWriter::AddTypeOf(::Object& object)
{
    const int index = AddType(object.GetType()->GetPersistentTypeID());
    if (typeTreesPresent || version < 13)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        object.VirtualRedirectTransfer(generator);
        types[index].tree = StoredTypeTree(tree, version, bigEndian);
    }
    return index;
}

SerializedFileWriter::Object& SerializedFileWriter::AddStreamedObject(int64_t fileID, int typeIndex, ::Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (bigEndian)
    {
        StreamedBinaryWrite<true> writer(bytes, kTransferFromSerializedFile);
        object.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
    }
    else
    {
        StreamedBinaryWrite<false> writer(bytes, kTransferFromSerializedFile);
        object.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
    }
    return AddObject(fileID, typeIndex, bytes.data(), bytes.size());
}

void SerializedFileWriter::AddScriptType(int32_t fileIndex, int64_t identifier)
{
    ScriptType script;
    script.fileIndex = fileIndex;
    script.identifier = identifier;
    scriptTypes.push_back(script);
}

SerializedFileWriter::External& SerializedFileWriter::AddExternal(const std::string& pathName)
{
    External external;
    external.pathName = pathName;
    externals.push_back(external);
    return externals.back();
}

void SerializedFileWriter::SortObjects()
{
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Object& a, const Object& b) { return a.fileID < b.fileID; });
}

namespace
{
// Object positions relative to the data start, each aligned.
std::vector<uint32_t> LayOutObjects(const std::vector<SerializedFileWriter::Object>& objects, size_t dataStart,
                                    uint32_t alignment, size_t& dataEnd)
{
    std::vector<uint32_t> starts;
    size_t position = dataStart;
    for (const SerializedFileWriter::Object& object : objects)
    {
        position = AlignUp(position, alignment);
        starts.push_back(static_cast<uint32_t>(position - dataStart));
        position += object.bytes.size();
    }
    dataEnd = position;
    return starts;
}

void WriteMetadataBody(const SerializedFileWriter& file, const std::vector<uint32_t>& starts, std::vector<uint8_t>& out)
{
    const SerializedFileLayout layout{file.version};
    // Alignment counts from the start of the metadata, which lies at a
    // multiple of 4 of the file in every layout that aligns.
    const size_t base = out.size();
    ByteSink sink(out, file.bigEndian);
    if (layout.HasEngineVersion())
        sink.PutString(file.engineVersion);
    if (layout.HasTargetPlatform())
        sink.Put(file.targetPlatform);
    const bool trees = !layout.HasTypeTreesFlag() || file.typeTreesPresent;
    if (layout.HasTypeTreesFlag())
        sink.Put(static_cast<uint8_t>(file.typeTreesPresent ? 1 : 0));

    sink.Put(static_cast<int32_t>(file.types.size()));
    for (const SerializedFileWriter::Type& type : file.types)
    {
        sink.Put(type.classID);
        if (layout.TypeHasStripped())
            sink.Put(static_cast<uint8_t>(type.stripped ? 1 : 0));
        if (layout.TypeHasScriptTypeIndex())
            sink.Put(type.scriptTypeIndex);
        if (layout.TypeHasScriptID(type.classID))
            sink.PutWords(type.scriptID);
        if (layout.TypeHasHashes())
            sink.PutWords(type.typeHash);
        if (trees)
            sink.PutBytes(type.tree);
    }
    if (layout.HasUnusedAfterTypes())
        sink.Put(static_cast<uint32_t>(0));

    sink.Put(static_cast<int32_t>(file.objects.size()));
    for (size_t i = 0; i < file.objects.size(); ++i)
    {
        const SerializedFileWriter::Object& object = file.objects[i];
        if (layout.ObjectHas64BitFileID())
        {
            sink.Align4(base);
            sink.Put(object.fileID);
        }
        else
            sink.Put(static_cast<int32_t>(object.fileID));
        sink.Put(starts[i]);
        sink.Put(static_cast<uint32_t>(object.bytes.size()));
        sink.Put(object.type);
        if (layout.ObjectHasClassID())
            sink.Put(object.classID);
        if (layout.ObjectHasUnused())
            sink.Put(static_cast<uint16_t>(0));
        if (layout.ObjectHasScriptTypeIndex())
            sink.Put(object.scriptTypeIndex);
        if (layout.ObjectHasStripped())
            sink.Put(static_cast<uint8_t>(object.stripped ? 1 : 0));
    }

    if (layout.HasScriptTypes())
    {
        sink.Put(static_cast<int32_t>(file.scriptTypes.size()));
        for (const SerializedFileWriter::ScriptType& script : file.scriptTypes)
        {
            sink.Put(script.fileIndex);
            if (layout.ScriptTypeHas64BitIdentifier())
            {
                sink.Align4(base);
                sink.Put(script.identifier);
            }
            else
                sink.Put(static_cast<int32_t>(script.identifier));
        }
    }

    sink.Put(static_cast<int32_t>(file.externals.size()));
    for (const SerializedFileWriter::External& external : file.externals)
    {
        if (layout.ExternalHasUnusedString())
            sink.PutString(external.unused);
        if (layout.ExternalHasGUIDAndType())
        {
            sink.PutWords(external.guid);
            sink.Put(external.type);
        }
        sink.PutString(external.pathName);
    }
    if (layout.HasUserInformation())
        sink.PutString(file.userInformation);
}
} // namespace

std::vector<uint8_t> SerializedFileWriter::WriteMetadata() const
{
    size_t dataEnd = 0;
    const std::vector<uint32_t> starts = LayOutObjects(objects, 0, objectAlignment, dataEnd);
    std::vector<uint8_t> out;
    WriteMetadataBody(*this, starts, out);
    return out;
}

std::vector<uint8_t> SerializedFileWriter::Write() const
{
    const SerializedFileLayout layout{version};
    std::vector<uint8_t> out(kSerializedFileHeaderSize, 0);
    PutBigEndian32(out, 8, static_cast<uint32_t>(version));
    if (layout.MetadataAtEnd())
    {
        // Objects first, counted from the start of the file; then the
        // endianness byte and the metadata.
        size_t dataEnd = 0;
        const std::vector<uint32_t> starts =
            LayOutObjects(objects, kSerializedFileHeaderSize, objectAlignment, dataEnd);
        for (size_t i = 0; i < objects.size(); ++i)
        {
            out.resize(kSerializedFileHeaderSize + starts[i], 0);
            out.insert(out.end(), objects[i].bytes.begin(), objects[i].bytes.end());
        }
        // Positions count from the start of the file here.
        std::vector<uint32_t> fileStarts(starts);
        for (uint32_t& start : fileStarts)
            start += kSerializedFileHeaderSize;
        const size_t metadataStart = out.size();
        out.push_back(bigEndian ? 1 : 0);
        WriteMetadataBody(*this, fileStarts, out);
        PutBigEndian32(out, 0, static_cast<uint32_t>(out.size() - metadataStart));
        PutBigEndian32(out, 4, static_cast<uint32_t>(out.size()));
        return out;
    }

    std::vector<uint8_t> metadata;
    size_t dataEnd = 0;
    const std::vector<uint32_t> starts = LayOutObjects(objects, 0, objectAlignment, dataEnd);
    // The metadata begins at 20; its alignment counts from there.
    metadata.reserve(256);
    WriteMetadataBody(*this, starts, metadata);
    out.insert(out.end(), metadata.begin(), metadata.end());
    const size_t dataOffset = AlignUp(out.size(), 16);
    out.resize(dataOffset, 0);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        out.resize(dataOffset + starts[i], 0);
        out.insert(out.end(), objects[i].bytes.begin(), objects[i].bytes.end());
    }
    PutBigEndian32(out, 0, static_cast<uint32_t>(metadata.size()));
    PutBigEndian32(out, 4, static_cast<uint32_t>(out.size()));
    PutBigEndian32(out, 12, static_cast<uint32_t>(dataOffset));
    out[16] = bigEndian ? 1 : 0;
    return out;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    const std::vector<uint8_t> bytes = Write();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
