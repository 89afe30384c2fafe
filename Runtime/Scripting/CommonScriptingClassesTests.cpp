#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <string>

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A module table that records, while armed, what the common table it is
// filled or cleared with holds at that moment. Registered once: the module
// arrays have no removal.
struct ModuleOrderRecord
{
    CommonScriptingClasses* table = nullptr;
    std::string calls;
};
ModuleOrderRecord gModuleOrder;

void RecordModuleFill()
{
    if (gModuleOrder.table != nullptr)
        gModuleOrder.calls += gModuleOrder.table->string == nullptr ? "fill before corlib;" : "fill after corlib;";
}

void RecordModuleClear()
{
    if (gModuleOrder.table != nullptr)
        gModuleOrder.calls += gModuleOrder.table->string != nullptr ? "clear before zeroing;" : "clear after zeroing;";
}

struct ModuleOrderFixture
{
    ModuleOrderFixture()
    {
        static bool registered = false;
        if (!registered)
            SetupModuleScriptingClasses(RecordModuleFill, RecordModuleClear);
        registered = true;
        gModuleOrder.table = &table;
        gModuleOrder.calls.clear();
    }
    ~ModuleOrderFixture() { gModuleOrder.table = nullptr; }

    CommonScriptingClasses table;
};

const char* const kCorlib = "mscorlib.dll";

// A table over the class library: found, nested, missing optional and
// missing required entries of both kinds.
struct CorlibTable
{
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr specialFolder = nullptr;
    ScriptingClassPtr noSuchOptional = nullptr;
    ScriptingClassPtr noSuchRequired = nullptr;
    ScriptingMethodPtr concat;
    ScriptingMethodPtr noSuchOptionalMethod;
    ScriptingMethodPtr noSuchRequiredMethod;
};

const ScriptingClassTableEntry<CorlibTable> kCorlibEntries[] = {
    RequiredClassEntry("System", "String", &CorlibTable::string),
    OptionalClassEntry("System", "Environment/SpecialFolder", &CorlibTable::specialFolder),
    OptionalClassEntry("System", "NoSuchOptional", &CorlibTable::noSuchOptional),
    RequiredClassEntry("System", "NoSuchRequired", &CorlibTable::noSuchRequired),
    RequiredMethodEntry("System", "String", "Concat", &CorlibTable::concat),
    OptionalMethodEntry("System", "String", "NoSuchOptionalMethod", &CorlibTable::noSuchOptionalMethod),
    RequiredMethodEntry("System", "String", "NoSuchRequiredMethod", &CorlibTable::noSuchRequiredMethod),
};

bool IsFilled(const CoreScriptingClasses& core, const ScriptingClassTableEntry<CoreScriptingClasses>& entry)
{
    return entry.methodName == nullptr ? core.*entry.classField != nullptr : core.*entry.methodField != nullptr;
}
} // namespace

UNIT_TEST_SUITE(CommonScriptingClasses)
{
    TEST_FIXTURE(ModuleOrderFixture, FillAndClear_RunTheModuleTablesFirst)
    {
        FillCommonScriptingClasses(table);
        CHECK_EQUAL("fill before corlib;", gModuleOrder.calls);
        CHECK(table.engineImage == mono_class_get_image(GetCoreScriptingClasses().object));
        CHECK(table.string == mono_get_string_class());
        CHECK(table.enumClass == mono_get_enum_class());
        CHECK(table.floatArray == mono_array_class_get(table.single, 1));
        CHECK(table.iEnumerator_MoveNext.method != nullptr);
        CHECK(table.iEnumerator_Current.method != nullptr);
        CHECK(table.iDisposable_Dispose.method != nullptr);
        CHECK(table.fixedBufferAttribute != nullptr);

        gModuleOrder.calls.clear();
        ClearCommonScriptingClasses(table);
        CHECK_EQUAL("clear before zeroing;", gModuleOrder.calls);
        CHECK(table.string == nullptr);
        CHECK(table.iEnumerator_MoveNext.method == nullptr);
        // The core table cleared with it is looked up again on request.
        CHECK(GetCoreScriptingClasses().object != nullptr);
    }

    TEST(OptionalType_FollowsNestedClasses_AndRequireTypeReportsTheWholeName)
    {
        ScriptingClassPtr nested = OptionalType(kCorlib, "System", "Environment/SpecialFolder");
        CHECK(nested != nullptr);
        if (nested != nullptr)
            CHECK_EQUAL("SpecialFolder", scripting_class_get_name(nested));
        CHECK(OptionalType(kCorlib, "System", "Environment") != nullptr);
        CHECK(OptionalType(kCorlib, "System", "Environment/NoSuchFolder") == nullptr);
        CHECK(OptionalType(kCorlib, "System", "NoSuchOuter/SpecialFolder") == nullptr);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Unable to find type [mscorlib.dll]System.Environment/NoSuchFolder");
        CHECK(RequireType(kCorlib, "System", "Environment/NoSuchFolder") == nullptr);
    }

    TEST(MethodLookups_ReportWhatIsRequired)
    {
        CHECK(OptionalMethod(kCorlib, "System", "String", "Concat").method != nullptr);
        CHECK(OptionalMethod(kCorlib, "System", "String", "NoSuchMethod").method == nullptr);
        CHECK(OptionalMethod(kCorlib, "System", "NoSuchClass", "Concat").method == nullptr);
        CHECK(Scripting::GetMethod(nullptr, "Concat").method == nullptr);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Unable to find method NoSuchMethod in [mscorlib.dll]System.String");
        CHECK(RequireMethod(kCorlib, "System", "String", "NoSuchMethod").method == nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Unable to find method NoSuchMethod in corlib System.String");
        CHECK(RequireCorLibMethod("System", "String", "NoSuchMethod").method == nullptr);
        CHECK(RequireCorLibMethod("System", "String", "Concat").method != nullptr);
    }

    TEST(CoreScriptingClasses_HaveTheHostsMethods)
    {
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        CHECK(core.scriptableObject != nullptr);
        CHECK(core.getDefaultExecutionOrderFor.method != nullptr);
        CHECK(core.getRequiredComponents.method != nullptr);
        CHECK(core.getParentTypeDisallowingMultipleInclusion.method != nullptr);
        CHECK(core.initializeSynchronizationContext.method != nullptr);
        CHECK(core.setProjectFolder.method != nullptr);
    }

    TEST(ScriptingClassTable_FillsInOrder_AndReportsOnlyMissingRequiredEntries)
    {
        ScriptingClassTable<CorlibTable> table;
        // One error for each missing required entry, none for the optional
        // ones.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Unable to find type [mscorlib.dll]System.NoSuchRequired");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Unable to find method NoSuchRequiredMethod in [mscorlib.dll]System.String");
        InitializeScriptingClassTable(table, kCorlib, kCorlibEntries,
                                      sizeof(kCorlibEntries) / sizeof(kCorlibEntries[0]));
        CHECK(table.built);
        CHECK(table.record.string == mono_get_string_class());
        CHECK(table.record.specialFolder != nullptr);
        CHECK(table.record.noSuchOptional == nullptr);
        CHECK(table.record.noSuchRequired == nullptr);
        CHECK(table.record.concat.method != nullptr);
        CHECK(table.record.noSuchOptionalMethod.method == nullptr);
        CHECK(table.record.noSuchRequiredMethod.method == nullptr);

        CleanupScriptingClassTable(table);
        CHECK(!table.built);
        CHECK(table.record.string == nullptr);
        CHECK(table.record.concat.method == nullptr);
    }

    TEST(CoreScriptingClasses_AfterADomainReload_HoldEveryRequiredEntry_WithoutAnError)
    {
        ScriptingManager* manager = GetScriptingManagerPtr();
        CHECK(manager != nullptr);
        if (manager == nullptr)
            return;
        const CoreScriptingClasses& core = GetCoreScriptingClasses();
        CHECK_EQUAL(153u, kCoreScriptingClassEntryCount);

        // The reload begins: the table is dropped in place.
        ClearCommonScriptingClasses(manager->GetCommonClasses());
        CHECK(core.object == nullptr);
        CHECK(core.invokeMoveNext.method == nullptr);
        // The new assemblies are loaded: the table is rebuilt under the same
        // address, and a required entry that is missing would log here.
        FillCommonScriptingClasses(manager->GetCommonClasses());
        CHECK(&GetCoreScriptingClasses() == &core);
        CHECK(GetCoreScriptingClassesPtr() == &core);
        for (size_t i = 0; i < kCoreScriptingClassEntryCount; ++i)
        {
            const ScriptingClassTableEntry<CoreScriptingClasses>& entry = kCoreScriptingClassEntries[i];
            if (entry.required && !IsFilled(core, entry))
                CHECK_EQUAL("", std::string(entry.className) + "." + (entry.methodName ? entry.methodName : ""));
        }
        // Entries of other namespaces and an interface's method; the engine
        // image is the image of the engine's Object class.
        CHECK(core.iSerializationCallbackReceiver != nullptr);
        CHECK(core.onAfterDeserialize.method != nullptr);
        CHECK(core.sceneManager != nullptr);
        CHECK(manager->GetCommonClasses().engineImage == mono_class_get_image(core.object));
        // Absent from the stand-ins and optional: silent and null.
        CHECK(core.androidJNIHelper == nullptr);
        CHECK(core.androidJNIHelper_ == nullptr);
    }

    TEST(ManagedAttributes_AreAskedOfTheEngineHelper)
    {
        ManagedAttributeManager* manager = GetManagedAttributeManager();
        CHECK(manager != nullptr);
        if (manager == nullptr)
            return;
        CHECK_EQUAL(-100, manager->GetDefaultExecutionOrder(TestScripts::GetClass("EarlyOrder")));
        CHECK_EQUAL(-100, manager->GetDefaultExecutionOrder(TestScripts::GetClass("InheritsEarlyOrder")));
        CHECK_EQUAL(0, manager->GetDefaultExecutionOrder(TestScripts::GetClass("PlainBehaviour")));

        ScriptingArrayPtr required = manager->GetRequiredComponents(TestScripts::GetClass("RequiresTwo"));
        CHECK(required != nullptr);
        if (required != nullptr)
            CHECK_EQUAL(2, scripting_array_length_safe(required));
        CHECK(manager->GetRequiredComponents(TestScripts::GetClass("PlainBehaviour")) == nullptr);

        CHECK(manager->GetParentTypeDisallowingMultipleInclusion(TestScripts::GetClass("SingleInstanceGrandChild")) ==
              TestScripts::GetClass("SingleInstance"));
        CHECK(manager->GetParentTypeDisallowingMultipleInclusion(TestScripts::GetClass("PlainBehaviour")) == nullptr);
    }
}
