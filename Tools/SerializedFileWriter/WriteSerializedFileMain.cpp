// kavex-write-serialized: writes serialized files for tests and fuzzing,
// and prints what this player's reader makes of a file.
//
//   kavex-write-serialized --table <folder>   one file per version and byte
//                                             order of the checked table
//   kavex-write-serialized --seeds <folder>   the same files, as a corpus
//   kavex-write-serialized --summary <file>   our reader's tables as JSON
//
// Tools/serialized_file_reader.py reads the same files independently; the
// ctest entry SerializedFiles.IndependentReader compares the two summaries.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Serialize/SerializedFileMetadata.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Every version the reader accepts.
const int kTableVersions[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

void SetTree(SerializedFileWriter& file, int typeIndex, const char* rootType, int fieldCount)
{
    TypeTree tree;
    tree.AssignNameString(tree.Root(), "Base");
    tree.AssignTypeString(tree.Root(), rootType);
    for (int i = 0; i < fieldCount; ++i)
    {
        const TypeTreeIterator child = tree.AddChild(tree.Root());
        tree.AssignNameString(child, i % 2 == 0 ? "m_Value" : "m_OwnFieldName");
        tree.AssignTypeString(child, i % 2 == 0 ? "int" : "OwnType");
        tree.GetNodeMutable(child).m_ByteSize = 4;
    }
    file.types[typeIndex].tree = SerializedFileWriter::StoredTypeTree(tree, file.version, file.bigEndian);
}

// Files below version 13 always carry type trees; later ones come with and
// without.
SerializedFileWriter MakeTableFile(int version, bool bigEndian, bool trees)
{
    SerializedFileWriter file(version, bigEndian);
    file.typeTreesPresent = trees;
    file.engineVersion = "2017.4.0f1";
    file.userInformation = "kavex-write-serialized";
    const int plain = file.AddType(29911);
    file.types[plain].typeHash[0] = 0xDEADBEEF;
    file.types[plain].typeHash[2] = 0x01234567;
    // Script objects of files below 11 name their script in their data,
    // which the table's objects do not hold.
    const int script = file.AddType(version >= 11 ? 114 : 29913, false, version >= 11 ? 0 : -1);
    file.types[script].scriptID[1] = 0x5C5C5C5C;
    const int stripped = file.AddType(29912, version >= 15);
    const char payload[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    file.AddObject(-3, plain, payload, 5);
    file.AddObject(1, script, payload + 5, 12);
    file.AddObject(2, plain, payload, 0);
    file.AddObject(int64_t(1) << 40, stripped, payload + 17, 3).fileID =
        version >= 14 ? (int64_t(1) << 40) : 0x7FFFFFFF;
    file.AddObject(9, stripped, payload, 16);
    file.AddScriptType(1, 11500);
    file.AddScriptType(0, version >= 14 ? -(int64_t(1) << 36) : -77);
    SerializedFileWriter::External& first = file.AddExternal("library/kavex extra resources");
    first.unused = "ignored";
    first.guid[0] = 0x10203040;
    first.guid[3] = 0xF0E0D0C0;
    first.type = 3;
    file.AddExternal("Assets/Other.asset").type = 2;
    SetTree(file, plain, "Plain", 1);
    SetTree(file, script, "MonoBehaviour", 3);
    SetTree(file, stripped, "Stripped", 0);
    return file;
}

bool WriteTable(const std::string& folder)
{
    for (int version : kTableVersions)
        for (bool bigEndian : {false, true})
            for (bool trees : {false, true})
            {
                if (!trees && version < 13)
                    continue;
                const std::string path = folder + "/v" + std::to_string(version) + (bigEndian ? "-be" : "-le") +
                                         (trees ? "-trees" : "") + ".assets";
                if (!MakeTableFile(version, bigEndian, trees).WriteToFile(path))
                {
                    std::fprintf(stderr, "cannot write %s\n", path.c_str());
                    return false;
                }
            }
    return true;
}

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20 || c >= 0x7F)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string Words(const uint32_t (&words)[4])
{
    return "[" + std::to_string(words[0]) + "," + std::to_string(words[1]) + "," + std::to_string(words[2]) + "," +
           std::to_string(words[3]) + "]";
}

int PrintSummary(const char* path)
{
    std::vector<uint8_t> bytes;
    if (FILE* file = std::fopen(path, "rb"))
    {
        uint8_t block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
            bytes.insert(bytes.end(), block, block + n);
        std::fclose(file);
    }
    else
    {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    MemorySerializedFileSource source(bytes.data(), bytes.size(), path);
    SerializedFileMetadata metadata;
    const int result = metadata.ReadHeader(source, 0, static_cast<uint32_t>(bytes.size()));
    std::string out = "{\"result\":" + std::to_string(result);
    if (result == kSerializedFileHeaderRead)
    {
        out += ",\"version\":" + std::to_string(metadata.GetFormatVersion());
        out += std::string(",\"bigEndian\":") + (metadata.IsBigEndian() ? "true" : "false");
        out += ",\"engineVersion\":" + Quoted(metadata.GetEngineVersion().c_str());
        out += ",\"targetPlatform\":" + std::to_string(metadata.GetTargetPlatform());
        out += std::string(",\"typeTrees\":") + (metadata.HasTypeTrees() ? "true" : "false");
        out += ",\"userInformation\":" + Quoted(metadata.GetUserInformation().c_str());
        out += ",\"types\":[";
        for (size_t i = 0; i < metadata.m_Types.size(); ++i)
        {
            const SerializedTypeRecord& type = *metadata.m_Types[i];
            out += i == 0 ? "{" : ",{";
            out += "\"classID\":" + std::to_string(type.GetPersistentTypeID());
            out += std::string(",\"stripped\":") + (type.m_IsStripped ? "true" : "false");
            out += ",\"scriptTypeIndex\":" + std::to_string(type.m_ScriptTypeIndex);
            out += ",\"scriptID\":" + Words(type.m_ScriptHash.hashData.words);
            out += ",\"typeHash\":" + Words(type.m_TypeHash.hashData.words);
            out += ",\"treeNodes\":" +
                   std::to_string(type.m_OldType != nullptr ? type.m_OldType->GetNodeCount() : size_t(0));
            out += "}";
        }
        out += "],\"objects\":[";
        for (size_t i = 0; i < metadata.m_Objects.size(); ++i)
        {
            const SerializedFileMetadata::ObjectEntry& entry = metadata.m_Objects[i];
            out += i == 0 ? "{" : ",{";
            out += "\"fileID\":" + std::to_string(entry.first);
            out += ",\"byteStart\":" + std::to_string(entry.second.byteStart);
            out += ",\"byteSize\":" + std::to_string(entry.second.byteSize);
            out += ",\"typeIndex\":" + std::to_string(entry.second.typeIndex);
            out += "}";
        }
        out += "],\"scriptTypes\":[";
        for (size_t i = 0; i < metadata.m_ScriptTypes.size(); ++i)
        {
            out += i == 0 ? "{" : ",{";
            out += "\"fileIndex\":" + std::to_string(metadata.m_ScriptTypes[i].localSerializedFileIndex);
            out += ",\"identifier\":" + std::to_string(metadata.m_ScriptTypes[i].localIdentifierInFile);
            out += "}";
        }
        out += "],\"externals\":[";
        for (size_t i = 0; i < metadata.m_Externals.size(); ++i)
        {
            const FileIdentifier& external = metadata.m_Externals[i];
            out += i == 0 ? "{" : ",{";
            out += "\"guid\":" + Words(external.guid.data);
            out += ",\"type\":" + std::to_string(external.type);
            out += ",\"path\":" + Quoted(external.pathName.c_str());
            out += "}";
        }
        out += "]";
    }
    out += "}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "--table") == 0 || std::strcmp(argv[1], "--seeds") == 0))
        return WriteTable(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "--summary") == 0)
    {
        // The reader looks classes up in the type registry.
        MemoryManager::StaticInitialize();
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        InitializeEngineTypesOnce();
        return PrintSummary(argv[2]);
    }
    std::fprintf(stderr, "usage: %s --table <folder> | --seeds <folder> | --summary <file>\n", argv[0]);
    return 2;
}
