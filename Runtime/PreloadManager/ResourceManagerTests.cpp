#include "Runtime/PreloadManager/ResourceManager.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::vector<std::string> s_ResourceTestLog;
bool CaptureResourceTestLog(LogType, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_ResourceTestLog.push_back(buffer);
    return false;
}

// Little-endian stream bytes built by hand.
struct ResourceStreamBytes
{
    dynamic_array<unsigned char> bytes{kMemTest};

    ResourceStreamBytes& Int(int32_t value) { return Raw(&value, 4); }
    ResourceStreamBytes& Long(int64_t value) { return Raw(&value, 8); }
    ResourceStreamBytes& Text(const char* text)
    {
        const int32_t length = static_cast<int32_t>(strlen(text));
        Int(length);
        Raw(text, length);
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    ResourceStreamBytes& Reference(int32_t fileIndex, int64_t localID) { return Int(fileIndex).Long(localID); }
    ResourceStreamBytes& Raw(const void* data, size_t size)
    {
        const unsigned char* from = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), from, from + size);
        return *this;
    }
};

// Managers made for a test, the log captured, both restored at the end.
struct ResourceManagerFixture : PersistentManagerFileFixture
{
    ResourceManagerFixture() : previousHandler(GetLogEntryHandler())
    {
        s_ResourceTestLog.clear();
        SetLogEntryHandler(CaptureResourceTestLog);
    }
    ~ResourceManagerFixture() { SetLogEntryHandler(previousHandler); }

    ResourceManager& NewManager()
    {
        ResourceManager* resources = Make<ResourceManager>();
        resources->Reset();
        return *resources;
    }
    static std::vector<int> IDs(ResourceManager::range entries)
    {
        std::vector<int> ids;
        for (ResourceManager::const_iterator it = entries.first; it != entries.second; ++it)
            ids.push_back(it->second.GetInstanceID());
        return ids;
    }
    static std::vector<std::string> Keys(const ResourceManager& resources)
    {
        std::vector<std::string> keys;
        for (const auto& entry : resources.GetContainer())
            keys.push_back(entry.first.c_str());
        return keys;
    }
    // The stream bytes of the global-manager part that precede the map.
    dynamic_array<unsigned char> BasePart()
    {
        dynamic_array<unsigned char> empty(kMemTest);
        WriteObjectToVector(NewManager(), empty);
        empty.resize_uninitialized(empty.size() - 8); // the two zero counts
        return empty;
    }

    LogEntryHandler previousHandler;
};
} // namespace

UNIT_TEST_SUITE(ResourceManager)
{
    TEST_FIXTURE(ResourceManagerFixture, GetPathRange_IsAnExactMatchOfTheFoldedPath)
    {
        ResourceManager& resources = NewManager();
        resources.AddResource("Textures/Wood", 10); // a texture
        resources.AddResource("textures/wood", 11); // and its material, in file order
        resources.AddResource("Textures/Wood/Grain", 12);
        resources.AddResource("Textures", 13);
        resources.AddResource("Caf\xC3\x89", 14); // non-ASCII bytes are not folded
        struct Case
        {
            const char* path;
            std::vector<int> ids;
        };
        const Case cases[] = {
            {"TEXTURES/WOOD", {10, 11}}, {"textures/wood", {10, 11}},   {"Textures", {13}},
            {"Textures/", {}},           {"textures/wood/grain", {12}}, {"Textures/Wo", {}},
            {"caf\xC3\x89", {14}},       {"caf\xC3\xA9", {}},           {"", {}},
        };
        for (const Case& c : cases)
            CHECK(IDs(resources.GetPathRange(c.path)) == c.ids);
    }

    TEST_FIXTURE(ResourceManagerFixture, Keys_SortAsUnsignedBytes_PrefixesFirst)
    {
        ResourceManager& resources = NewManager();
        for (const char* key : {"b", "a\xE9", "ab", "a", "a/b"})
            resources.AddResource(key, 1);
        const std::vector<std::string> expected = {"a", "a/b", "ab", "a\xE9", "b"};
        CHECK(Keys(resources) == expected);
        CHECK_EQUAL(5u, IDs(resources.GetAll()).size());
    }

    TEST_FIXTURE(ResourceManagerFixture, FindDependencies_WalksDepthFirstOnce_ThroughCycles)
    {
        ResourceManager& resources = NewManager();
        resources.AddDependency(1, 2);
        resources.AddDependency(1, 3);
        resources.AddDependency(2, 4);
        resources.AddDependency(2, 1); // back to the start
        resources.AddDependency(3, 3); // itself
        dynamic_array<int> out(kMemTest);
        resources.FindDependencies(1, out);
        CHECK((std::vector<int>(out.begin(), out.end()) == std::vector<int>{1, 2, 4, 3}));
        resources.FindDependencies(1, out);
        CHECK_EQUAL(4u, out.size());
        dynamic_array<int> alone(kMemTest);
        resources.FindDependencies(9, alone);
        CHECK((std::vector<int>(alone.begin(), alone.end()) == std::vector<int>{9}));
    }

    TEST_FIXTURE(ResourceManagerFixture, FindDependencies_AChainFarDeeperThanTheNativeStack_IsWalkedInOrder)
    {
        // The records come from the game's data: a crafted chain must not
        // exhaust the stack, nor take quadratic time.
        const int kLength = 300000;
        ResourceManager& resources = NewManager();
        for (int id = 1; id < kLength; ++id)
            resources.AddDependency(id, id + 1);
        dynamic_array<int> out(kMemTest);
        resources.FindDependencies(1, out);
        CHECK_EQUAL(static_cast<size_t>(kLength), out.size());
        CHECK_EQUAL(1, out[0]);
        CHECK_EQUAL(kLength, out[kLength - 1]);
    }

    TEST_FIXTURE(ResourceManagerFixture, PreloadDependencies_LoadsTheClosureButNotTheObject)
    {
        const core::string path = Path("resources.assets");
        StoreObjects(path, {1, 2, 3, 4, 5});
        int id[6] = {};
        for (int64_t localID = 1; localID <= 5; ++localID)
            id[localID] = manager.GetInstanceIDFromPathAndFileID(path, localID);
        ResourceManager& resources = NewManager();
        resources.AddDependency(id[1], id[2]);
        resources.AddDependency(id[2], id[3]);
        resources.AddDependency(id[2], id[1]);
        resources.AddDependency(id[3], id[3]);

        resources.PreloadDependencies(id[4]); // no record: nothing
        for (int i = 1; i <= 5; ++i)
            CHECK(Object::IDToPointer(id[i]) == nullptr);

        resources.PreloadDependencies(id[1]);
        CHECK(Object::IDToPointer(id[2]) != nullptr);
        CHECK(Object::IDToPointer(id[3]) != nullptr);
        CHECK(Object::IDToPointer(id[4]) == nullptr);
        CHECK(Object::IDToPointer(id[5]) == nullptr);
        // Reached again through the cycle, the object itself loads as a
        // dependency of its dependency.
        CHECK(Object::IDToPointer(id[1]) != nullptr);
        CHECK(s_ResourceTestLog.empty());
    }

    TEST_FIXTURE(ResourceManagerFixture, StoredForm_RoundTrips_AndReadingSortsAndTrims)
    {
        ResourceManager& written = NewManager();
        written.AddResource("Props/Chair", 40);
        written.AddResource("props/chair", 41);
        written.AddResource("Sounds", 42);
        written.AddDependency(40, 50);
        written.AddDependency(40, 51);
        written.AddDependency(30, 52);
        dynamic_array<unsigned char> bytes(kMemTest);
        WriteObjectToVector(written, bytes);

        ResourceManager& read = NewManager();
        read.AddResource("stale", 1);
        ReadObjectFromVector(read, bytes);
        CHECK(Keys(read) == Keys(written));
        CHECK(IDs(read.GetPathRange("props/chair")) == (std::vector<int>{40, 41}));
        CHECK_EQUAL(2u, read.GetDependentAssets().size());
        dynamic_array<int> out(kMemTest);
        read.FindDependencies(40, out);
        CHECK((std::vector<int>(out.begin(), out.end()) == std::vector<int>{40, 50, 51}));

        // Records stored out of order are sorted; every vector is exactly
        // as large as its stored count.
        ResourceStreamBytes crafted;
        crafted.Raw(BasePart().data(), BasePart().size());
        crafted.Int(0);                                   // empty map
        crafted.Int(3);                                   // three records
        crafted.Reference(70, 0).Int(1).Reference(71, 0); // 70 -> 71
        crafted.Reference(60, 0).Int(2).Reference(61, 0).Reference(62, 0);
        crafted.Reference(65, 0).Int(0);
        ResourceManager& sorted = NewManager();
        ReadObjectFromVector(sorted, crafted.bytes);
        const ResourceManager::Dependencies& records = sorted.GetDependentAssets();
        CHECK_EQUAL(3u, records.size());
        CHECK_EQUAL(3u, records.capacity());
        CHECK(records.size() == 3 && records[0].m_Object.GetInstanceID() == 60 &&
              records[1].m_Object.GetInstanceID() == 65 && records[2].m_Object.GetInstanceID() == 70);
        CHECK(records.size() == 3 && records[0].m_Dependencies.capacity() == 2);
        CHECK(s_ResourceTestLog.empty());
    }

    TEST_FIXTURE(ResourceManagerFixture, StoredForm_NegativeMapCountGivesAnEmptyMap)
    {
        ResourceManager& resources = NewManager();
        resources.AddResource("kept?", 1);
        ResourceStreamBytes crafted;
        crafted.Raw(BasePart().data(), BasePart().size());
        crafted.Int(-1).Int(0);
        ReadObjectFromVector(resources, crafted.bytes);
        CHECK(resources.GetContainer().empty());
        s_ResourceTestLog.clear(); // the reader's own complaint is not ours to pin
    }

    TEST_FIXTURE(ResourceManagerFixture, StoredReferences_ToFilesTheDataDoesNotList_AreNeverFollowed)
    {
        // A stored map whose references name file indices the file has no
        // entry for (7, 9): they resolve to no object.
        const core::string path = Path("globalgamemanagers");
        TestSerializedFile file;
        AddObject(file, 2, 20);
        AddObject(file, 3, 30);
        ResourceStreamBytes crafted;
        crafted.Raw(BasePart().data(), BasePart().size());
        crafted.Int(2).Text("a").Reference(0, 2).Text("b").Reference(9, 3);
        crafted.Int(2);
        crafted.Reference(0, 2).Int(2).Reference(9, 4).Reference(0, 3); // a bad dependency, then a good one
        crafted.Reference(7, 1).Int(1).Reference(0, 2);                 // a record of no object
        file.AddObject(1, TypeOf<ResourceManager>(), crafted.bytes.data(), crafted.bytes.size());
        Store(path, file);

        ResourceManager* resources = dynamic_pptr_cast<ResourceManager*>(
            ReadObjectFromPersistentManager(manager.GetInstanceIDFromPathAndFileID(path, 1)));
        CHECK(resources != nullptr);
        if (resources == nullptr)
            return;
        const int two = manager.GetInstanceIDFromPathAndFileID(path, 2);
        const int three = manager.GetInstanceIDFromPathAndFileID(path, 3);
        CHECK(IDs(resources->GetPathRange("a")) == std::vector<int>{two});
        CHECK(IDs(resources->GetPathRange("b")) == std::vector<int>{0});
        CHECK_EQUAL(1u, resources->GetDependentAssets().size());
        CHECK_EQUAL(1u, s_ResourceTestLog.size());
        CHECK(!s_ResourceTestLog.empty() && s_ResourceTestLog[0].find("1 dependency record") != std::string::npos);

        dynamic_array<int> out(kMemTest);
        resources->FindDependencies(two, out);
        CHECK((std::vector<int>(out.begin(), out.end()) == std::vector<int>{two, three}));
        resources->PreloadDependencies(two);
        CHECK(Object::IDToPointer(three) != nullptr);
        resources->ClearDependencyInfo();
        CHECK(resources->GetDependentAssets().empty());
    }
}
