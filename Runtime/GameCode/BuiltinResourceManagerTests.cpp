#include "Runtime/GameCode/BuiltinResourceManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Material.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/BuiltinResourcesWriter/BuiltinResourcesWriter.h"

namespace
{
std::vector<std::string> s_BuiltinTestLog;
bool CaptureBuiltinTestLog(LogType, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_BuiltinTestLog.push_back(buffer);
    return false;
}

std::string NotLoadedMessage(const char* name)
{
    return std::string("The resource ") + name + " could not be loaded from the resource file!";
}

bool LoggedOnce(const std::string& message)
{
    int seen = 0;
    for (const std::string& line : s_BuiltinTestLog)
        seen += line.find(message) != std::string::npos ? 1 : 0;
    return seen == 1;
}

// The path the tests' table points at; the fixture maps it onto a built-in
// resources file written by the player's own writer, so that nothing of the
// process's table is touched.
const char* const kBuiltinTestResourcePath = "Library/builtin resources under test";

// A manager of the test's own over a freshly written resource file, with
// the log captured. Objects the test loads are destroyed and the file
// forgotten at the end.
struct BuiltinResourcesFixture : TestFixtureWithFileSystemSupport
{
    BuiltinResourcesFixture() : previousHandler(GetLogEntryHandler())
    {
        const core::string file = AppendPathName(GetTemporaryRoot(), "kavex default resources");
        written = WriteBuiltinResourcesFile(file.c_str());
        GetPersistentManager().SetPathRemap(kBuiltinTestResourcePath, file);
        s_BuiltinTestLog.clear();
        SetLogEntryHandler(CaptureBuiltinTestLog);
    }
    ~BuiltinResourcesFixture()
    {
        SetLogEntryHandler(previousHandler);
        manager.DestroyAllResources();
        GetPersistentManager().UnloadStream(kBuiltinTestResourcePath, true);
        GetPersistentManager().SetPathRemap(kBuiltinTestResourcePath, "");
    }

    void Initialize() { manager.InitializeResources(kBuiltinTestResourcePath); }
    int64_t FileIDOf(const Object* object)
    {
        return object != nullptr ? GetPersistentManager().GetLocalFileID(object->GetInstanceID()) : 0;
    }
    bool IsLoaded(const char* name, const Kavex::Type* type)
    {
        return Object::IDToPointer(manager.GetResourceInstanceID(type, name)) != nullptr;
    }

    bool written;
    LogEntryHandler previousHandler;
    BuiltinResourceManager manager;
};
} // namespace

UNIT_TEST_SUITE(BuiltinResourceManager)
{
    TEST_FIXTURE(BuiltinResourcesFixture, GetResource_FindsExactlyTheNameAndType)
    {
        CHECK(written);
        Initialize();
        struct Case
        {
            const char* name;
            const Kavex::Type* type;
            int64_t fileID; // 0: none, with the error message
        };
        const Case cases[] = {
            {"Cube.fbx", TypeOf<Mesh>(), 10202},
            {"New-Plane.fbx", TypeOf<Mesh>(), 10209},
            {"pyramid.fbx", TypeOf<Mesh>(), 10213},
            {"Arial.ttf", TypeOf<Material>(), 10100},
            {"KavexSplash-cube.png", TypeOf<Sprite>(), 10404},
            {"PerformanceTools/FrameDebuggerRenderTargetDisplay.mat", TypeOf<Material>(), 10756},
            // The wrong type, a base class, no type, the wrong case, no row.
            {"Cube.fbx", TypeOf<Material>(), 0},
            {"Arial.ttf", TypeOf<Mesh>(), 0},
            {"Cube.fbx", TypeOf<NamedObject>(), 0},
            {"Cube.fbx", nullptr, 0},
            {"cube.fbx", TypeOf<Mesh>(), 0},
            {"Cube", TypeOf<Mesh>(), 0},
            {"", TypeOf<Mesh>(), 0},
        };
        for (const Case& c : cases)
        {
            s_BuiltinTestLog.clear();
            Object* object = manager.GetResource(c.type, c.name);
            CHECK_EQUAL(c.fileID, FileIDOf(object));
            if (c.fileID != 0 && object != nullptr)
            {
                CHECK(object->GetType() == c.type);
                CHECK_EQUAL(c.name, static_cast<NamedObject*>(object)->GetName());
                CHECK(s_BuiltinTestLog.empty());
                // Found again in the object map, not loaded anew.
                CHECK(manager.GetResource(c.type, c.name) == object);
            }
            else
                CHECK(LoggedOnce(NotLoadedMessage(c.name)));
        }
    }

    TEST_FIXTURE(BuiltinResourcesFixture, Table_HoldsItsRowsSortedByNameThenType_WithOneInstanceIDEach)
    {
        Initialize();
        const dynamic_array<BuiltinResourceManager::Resource>& rows = manager.GetRows();
        CHECK_EQUAL(59u, rows.size());
        for (size_t i = 1; i < rows.size(); ++i)
        {
            const int byName = strcmp(rows[i - 1].name, rows[i].name);
            CHECK(byName < 0 || (byName == 0 && rows[i - 1].persistentTypeID < rows[i].persistentTypeID));
        }
        std::vector<int> ids;
        for (const BuiltinResourceManager::Resource& row : rows)
        {
            CHECK(row.instanceID != 0);
            CHECK_EQUAL(row.instanceID,
                        GetPersistentManager().GetInstanceIDFromPathAndFileID(kBuiltinTestResourcePath, row.fileID));
            ids.push_back(row.instanceID);
        }
        std::sort(ids.begin(), ids.end());
        CHECK(std::adjacent_find(ids.begin(), ids.end()) == ids.end());
        CHECK_EQUAL(kBuiltinTestResourcePath, manager.GetResourceFilePath());

        // "Arial.ttf" as material, texture and font: ordered by type ID.
        const BuiltinResourceManager::Resource* arial = nullptr;
        for (const BuiltinResourceManager::Resource& row : rows)
            if (arial == nullptr && strcmp(row.name, "Arial.ttf") == 0)
                arial = &row;
        CHECK(arial != nullptr && arial[0].fileID == 10100 && arial[1].fileID == 10103 && arial[2].fileID == 10102);
        CHECK(arial != nullptr && !arial[0].flag && arial[2].flag);
    }

    TEST_FIXTURE(BuiltinResourcesFixture, GetResourceInstanceID_NeitherLoadsNorLogs_AndIgnoresTheLookupSwitch)
    {
        const size_t loadedBefore = Object::GetLoadedObjectCount();
        CHECK_EQUAL(0, manager.GetResourceInstanceID(TypeOf<Mesh>(), "Cube.fbx"));
        Initialize();
        CHECK(manager.GetResourceInstanceID(TypeOf<Mesh>(), "Cube.fbx") != 0);
        CHECK_EQUAL(0, manager.GetResourceInstanceID(TypeOf<Mesh>(), "Missing.fbx"));
        CHECK_EQUAL(0, manager.GetResourceInstanceID(TypeOf<Material>(), "Cube.fbx"));
        CHECK_EQUAL(loadedBefore, Object::GetLoadedObjectCount());
        CHECK(s_BuiltinTestLog.empty());
    }

    TEST_FIXTURE(BuiltinResourcesFixture, BeforeInitialize_LookupsAreSilentlyNull_ExceptSoftPsd)
    {
        CHECK(!manager.IsLookupEnabled());
        CHECK(manager.GetResource(TypeOf<Mesh>(), "Cube.fbx") == nullptr);
        CHECK(s_BuiltinTestLog.empty());
        CHECK(manager.GetResource(TypeOf<Mesh>(), "Soft.psd") == nullptr);
        CHECK(LoggedOnce(NotLoadedMessage("Soft.psd")));
    }

    TEST_FIXTURE(BuiltinResourcesFixture, Objects_LoadOnFirstLookup_AndDestroyAllTakesOnlyTheLoadedOnes)
    {
        Initialize();
        const size_t loadedBefore = Object::GetLoadedObjectCount();
        CHECK(!IsLoaded("Cube.fbx", TypeOf<Mesh>()));
        Object* cube = manager.GetResource(TypeOf<Mesh>(), "Cube.fbx");
        CHECK(cube != nullptr);
        CHECK_EQUAL(loadedBefore + 1, Object::GetLoadedObjectCount());
        CHECK(!IsLoaded("Quad.fbx", TypeOf<Mesh>()));

        manager.DestroyAllResources();
        CHECK_EQUAL(loadedBefore, Object::GetLoadedObjectCount());
        CHECK_EQUAL(0u, manager.GetRows().size());
        CHECK(manager.IsLookupEnabled());
        s_BuiltinTestLog.clear();
        CHECK(manager.GetResource(TypeOf<Mesh>(), "Quad.fbx") == nullptr);
        CHECK(LoggedOnce(NotLoadedMessage("Quad.fbx")));
    }

    TEST_FIXTURE(BuiltinResourcesFixture, GetAllResources_AnswersEveryRowInOrder_NullWhereNothingLoads)
    {
        Initialize();
        const dynamic_array<Object*> all = manager.GetAllResources();
        CHECK_EQUAL(manager.GetRows().size(), all.size());
        int found = 0;
        for (size_t i = 0; i < all.size(); ++i)
        {
            const BuiltinResourceManager::Resource& row = manager.GetRows()[i];
            const bool stored = row.type != nullptr && row.type->IsDerivedFrom(TypeOf<NamedObject>());
            CHECK_EQUAL(stored, all[i] != nullptr);
            if (all[i] != nullptr)
            {
                CHECK_EQUAL(row.fileID, FileIDOf(all[i]));
                ++found;
            }
        }
        // At least the 13 meshes, the two materials and the splash sprite;
        // more once further classes of the table join the build.
        CHECK(found >= 16);
        CHECK_EQUAL(all.size() - found, s_BuiltinTestLog.size());
    }

    TEST_FIXTURE(BuiltinResourcesFixture, LaterRows_AreFoundOnceSorted)
    {
        Initialize();
        manager.RegisterResource(10202, "A-Cube-Alias.fbx", TypeOf<Mesh>(), false);
        manager.SortResources();
        Object* alias = manager.GetResource(TypeOf<Mesh>(), "A-Cube-Alias.fbx");
        CHECK(alias != nullptr);
        CHECK(alias == manager.GetResource(TypeOf<Mesh>(), "Cube.fbx"));
    }

    TEST_FIXTURE(BuiltinResourcesFixture, ScriptLookup_ReturnsTheWrapperOfTheRequestedClass)
    {
        Initialize();
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        ScriptingClassPtr meshClass = scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "Mesh");
        ScriptingClassPtr materialClass = scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "Material");
        CHECK(meshClass != nullptr && materialClass != nullptr);

        ScriptingExceptionPtr exception = nullptr;
        CHECK(GetScriptingBuiltinResourceForClass(manager, meshClass, "", &exception) == nullptr);
        CHECK_EQUAL("Invalid path", TestScripts::ExceptionMessage(exception));

        ScriptingObjectPtr cube = GetScriptingBuiltinResourceForClass(manager, meshClass, "Cube.fbx", &exception);
        CHECK(exception == nullptr);
        CHECK(cube != nullptr);
        CHECK(cube != nullptr && scripting_object_get_class(cube) == meshClass);
        CHECK_EQUAL(manager.GetResourceInstanceID(TypeOf<Mesh>(), "Cube.fbx"), Scripting::GetInstanceIDFor(cube));

        // The engine type follows the script class: a material's class finds
        // no mesh, and the base class of every engine object finds nothing.
        CHECK(GetScriptingBuiltinResourceForClass(manager, materialClass, "Cube.fbx", &exception) == nullptr);
        CHECK(exception == nullptr);
        CHECK(LoggedOnce(NotLoadedMessage("Cube.fbx")));
        CHECK(GetScriptingBuiltinResourceForClass(manager, core.object, "Cube.fbx", &exception) == nullptr);
    }
}
