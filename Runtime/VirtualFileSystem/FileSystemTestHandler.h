#pragma once

// A small handler for the file system's tests: it serves the paths under its
// prefix from a table of its own, implements only what the interface
// requires (so every other operation answers as the base class does), and
// counts the calls that tests ask about. Not thread-safe; tests only.

#include <cstring>
#include <map>
#include <string>

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

class FileSystemTestHandler : public FileSystemHandler
{
public:
    struct Node
    {
        bool isDir;
        std::string contents;
    };

    explicit FileSystemTestHandler(const char* prefix) : m_Prefix(prefix) {}

    void AddFile(const char* path, const char* contents) { m_Nodes[path] = Node{false, contents}; }
    void AddDirectory(const char* path) { m_Nodes[path] = Node{true, std::string()}; }
    bool Holds(const char* path) const { return m_Nodes.count(path) != 0; }

    bool Open(FileEntryData& entry, FilePermission, FileAutoBehavior) override
    {
        ++openCalls;
        std::map<std::string, Node>::iterator found = m_Nodes.find(entry.m_path);
        if (found == m_Nodes.end() || found->second.isDir)
        {
            entry.m_error = kFileSystemErrorNotFound;
            return false;
        }
        entry.m_handler = this;
        entry.m_dataHandler = this;
        entry.m_file = new OpenFile{&found->second, 0};
        return true;
    }
    bool Read(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        OpenFile* file = File(entry);
        if (file == nullptr)
            return false;
        const std::string& data = file->node->contents;
        const uint64_t available = offset < data.size() ? data.size() - offset : 0;
        const uint64_t count = size < available ? size : available;
        if (count > 0)
            memcpy(buffer, data.data() + offset, count);
        *bytesRead = count;
        return true;
    }
    bool Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        OpenFile* file = File(entry);
        if (file == nullptr || !Read(entry, file->position, size, buffer, bytesRead))
            return false;
        file->position += *bytesRead;
        return *bytesRead > 0 || size == 0;
    }
    bool Write(FileEntryData& entry, uint64_t offset, uint64_t size, const void* buffer,
               uint64_t* bytesWritten) override
    {
        OpenFile* file = File(entry);
        if (file == nullptr)
            return false;
        std::string& data = file->node->contents;
        if (data.size() < offset + size)
            data.resize(offset + size, '\0');
        memcpy(&data[offset], buffer, size);
        *bytesWritten = size;
        return true;
    }
    bool Write(FileEntryData& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override
    {
        OpenFile* file = File(entry);
        if (file == nullptr || !Write(entry, file->position, size, buffer, bytesWritten))
            return false;
        file->position += size;
        return true;
    }
    bool Close(FileEntryData& entry) override
    {
        delete File(entry);
        entry.m_file = nullptr;
        return true;
    }
    bool Seek(FileEntryData& entry, int64_t offset, FileOrigin origin) override
    {
        OpenFile* file = File(entry);
        if (file == nullptr)
            return false;
        const int64_t base = origin == kFileOriginCurrent ? static_cast<int64_t>(file->position)
                             : origin == kFileOriginEnd   ? static_cast<int64_t>(file->node->contents.size())
                                                          : 0;
        if (base + offset < 0)
            return false;
        file->position = static_cast<uint64_t>(base + offset);
        return true;
    }
    uint64_t Position(const FileEntryData& entry) const override
    {
        const OpenFile* file = File(entry);
        return file != nullptr ? file->position : 0;
    }
    bool SetLength(FileEntryData& entry, uint64_t length) override
    {
        OpenFile* file = File(entry);
        if (file == nullptr)
            return false;
        file->node->contents.resize(length, '\0');
        return true;
    }
    uint64_t Size(const FileEntryData& entry) const override
    {
        std::map<std::string, Node>::const_iterator found = m_Nodes.find(entry.m_path);
        return found != m_Nodes.end() ? found->second.contents.size() : 0;
    }

    bool CanHandle(const char* path) const override { return strncmp(path, m_Prefix, strlen(m_Prefix)) == 0; }
    core::string ToAbsolute(const char* path) const override { return core::string(path); }
    bool IsAbsoluteFilePath(const char* path) const override { return CanHandle(path); }
    void InitializeFileEntry(FileEntryData& entry) override
    {
        ++initializeCalls;
        entry.m_handler = this;
        entry.m_dataHandler = this;
    }
    void DestroyFileEntry(FileEntryData&) override { ++destroyCalls; }
    const char* Name() const override { return "Test"; }
    bool IsDir(const FileEntryData& entry) const override
    {
        std::map<std::string, Node>::const_iterator found = m_Nodes.find(entry.m_path);
        return found != m_Nodes.end() && found->second.isDir;
    }
    bool CreateAsDir(FileEntryData& entry) override
    {
        if (Holds(entry.m_path))
            return false;
        AddDirectory(entry.m_path);
        return true;
    }
    bool Delete(FileEntryData& entry, bool) override
    {
        ++deleteCalls;
        return m_Nodes.erase(entry.m_path) != 0;
    }
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>* list, bool, void**,
                   FileEnumerationFlag) const override
    {
        const size_t length = strlen(path);
        bool any = false;
        for (const std::map<std::string, Node>::value_type& node : m_Nodes)
        {
            if (node.first.size() <= length + 1 || node.first.compare(0, length, path) != 0 ||
                node.first[length] != '/')
                continue;
            FileEntryInfo info;
            CopyPathToBuffer(info.m_path, node.first.c_str(), node.first.size());
            info.m_lastModified = DateTime();
            info.m_isDir = node.second.isDir;
            info.m_isSymLink = false;
            info.m_isHidden = false;
            list->push_back(info);
            any = true;
        }
        return any;
    }
    bool Exists(const FileEntryData& entry) const override { return Holds(entry.m_path); }

    int openCalls = 0;
    int initializeCalls = 0;
    int destroyCalls = 0;
    int deleteCalls = 0;

private:
    struct OpenFile
    {
        Node* node;
        uint64_t position;
    };
    static OpenFile* File(const FileEntryData& entry) { return static_cast<OpenFile*>(entry.m_file); }

    const char* m_Prefix;
    std::map<std::string, Node> m_Nodes;
};
