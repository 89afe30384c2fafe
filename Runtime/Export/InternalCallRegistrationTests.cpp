#include "Runtime/Export/ScriptingInternalCalls.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const uint32_t kMethodAttributeStatic = 0x0010;
const uint32_t kMethodImplInternalCall = 0x1000;
const int kTypeDefinitionTable = 2;
const uint32_t kTypeDefinitionTokenBase = 0x02000000;

struct DeclaredInternalCall
{
    bool isStatic;
    int parameterCount;
};
typedef std::map<std::string, DeclaredInternalCall> DeclaredInternalCalls;

// The script name of a class: "Namespace.Class", nested classes joined to
// their outer class with a slash.
std::string ScriptClassName(MonoClass* klass)
{
    if (MonoClass* outer = mono_class_get_nesting_type(klass))
        return ScriptClassName(outer) + "/" + mono_class_get_name(klass);
    const std::string nameSpace = mono_class_get_namespace(klass);
    return nameSpace.empty() ? std::string(mono_class_get_name(klass)) : nameSpace + "." + mono_class_get_name(klass);
}

// Every method declared as an internal call in the engine assemblies, read
// through the runtime from the images the scripting manager loaded (the
// files the player ships). An engine image missing is a failure.
DeclaredInternalCalls ReadDeclaredInternalCalls(std::vector<std::string>& failures)
{
    DeclaredInternalCalls declared;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
    {
        failures.push_back("no scripting manager");
        return declared;
    }
    const std::vector<MonoImage*>& images = manager->GetAssemblyImages();
    for (int index = 0; index < kEngineAssemblyCount; ++index)
    {
        MonoImage* image = index < static_cast<int>(images.size()) ? images[index] : nullptr;
        if (image == nullptr)
        {
            failures.push_back(std::string("the engine assembly ") + kEngineAssemblyNames[index] + " is not loaded");
            continue;
        }
        const int rows = mono_image_get_table_rows(image, kTypeDefinitionTable);
        // Row 1 is the module's own <Module> class.
        for (int row = 2; row <= rows; ++row)
        {
            MonoClass* klass = mono_kavex_class_get(image, kTypeDefinitionTokenBase | static_cast<uint32_t>(row));
            if (klass == nullptr)
                continue;
            const std::string className = ScriptClassName(klass);
            void* iterator = nullptr;
            while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
            {
                uint32_t implementationFlags = 0;
                const uint32_t flags = mono_method_get_flags(method, &implementationFlags);
                if ((implementationFlags & kMethodImplInternalCall) == 0)
                    continue;
                DeclaredInternalCall call;
                call.isStatic = (flags & kMethodAttributeStatic) != 0;
                call.parameterCount = static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
                declared[className + "::" + mono_method_get_name(method)] = call;
            }
        }
    }
    return declared;
}

// The registered calls of the engine's own namespaces (tests register calls
// of their own under other names).
std::vector<std::string> RegisteredEngineCalls()
{
    std::vector<std::string> names;
    ForEachScriptingInternalCall(
        [](const char* name, ScriptingInternalCallFunction, void* userData)
        {
            if (strncmp(name, "KavexEngine", 11) == 0)
                static_cast<std::vector<std::string>*>(userData)->push_back(name);
        },
        &names);
    return names;
}
// Calls whose two sides disagree until their binding group is rebuilt in
// full: the group's change removes its entries. Each is still reported
// when it stops disagreeing, so the list only shrinks.
const char* const kCallsAwaitingTheirGroup[] = {
    "KavexEngine.GUIStyle::Cleanup",
    "KavexEngine.GUIStyle::Init",
    "KavexEngine.RectOffset::Cleanup",
    "KavexEngine.RectOffset::Init",
};

bool IsAwaitingItsGroup(const std::string& name)
{
    for (const char* awaiting : kCallsAwaitingTheirGroup)
        if (name == awaiting)
            return true;
    return false;
}
} // namespace

INTEGRATION_TEST_SUITE(InternalCallRegistration)
{
    // Both ways: every internal call the engine assemblies declare has a
    // native function with the parameters the declaration passes (the
    // object first for an instance method), and every registered call of
    // the engine's namespaces is declared by some engine assembly.
    TEST(EngineAssemblies_DeclareExactlyTheRegisteredCalls)
    {
        std::vector<std::string> failures;
        const DeclaredInternalCalls declared = ReadDeclaredInternalCalls(failures);
        CHECK(!declared.empty());
        std::vector<std::string> disagreeing;
        for (const auto& entry : declared)
        {
            const char* name = entry.first.c_str();
            if (FindScriptingInternalCallFunction(name) == nullptr)
            {
                disagreeing.push_back(entry.first);
                failures.push_back(entry.first + " is declared but not registered");
                continue;
            }
            const int expected = entry.second.parameterCount + (entry.second.isStatic ? 0 : 1);
            const int registered = GetScriptingInternalCallParameterCount(name);
            if (registered >= 0 && registered != expected)
            {
                disagreeing.push_back(entry.first);
                failures.push_back(entry.first + " takes " + std::to_string(registered) + " parameters natively and " +
                                   std::to_string(expected) + " as declared");
            }
        }
        for (const std::string& name : RegisteredEngineCalls())
            if (declared.find(name) == declared.end())
            {
                disagreeing.push_back(name);
                failures.push_back(name + " is registered but no engine assembly declares it");
            }
        for (size_t i = 0; i < failures.size(); ++i)
            if (i >= disagreeing.size() || !IsAwaitingItsGroup(disagreeing[i]))
                CHECK_MSG(false, failures[i].c_str());
        // An entry of the waiting list that agrees now must leave it.
        for (const char* awaiting : kCallsAwaitingTheirGroup)
            if (std::find(disagreeing.begin(), disagreeing.end(), awaiting) == disagreeing.end())
                CHECK_MSG(false, (std::string(awaiting) + " agrees now: remove it from the waiting list").c_str());
    }

    // The registry as the outside check of the built files reads it: one
    // line per call, "name<TAB>native parameter count", then a line
    // "#awaiting<TAB>name" per call of the waiting list, written to the file
    // that KAVEX_INTERNAL_CALL_REGISTRY names (nothing when it is not set).
    TEST(Registry_IsWrittenForTheOutsideCheck)
    {
        const char* path = getenv("KAVEX_INTERNAL_CALL_REGISTRY");
        if (path == nullptr || *path == '\0')
            return;
        FILE* file = fopen(path, "w");
        CHECK(file != nullptr);
        if (file == nullptr)
            return;
        ForEachScriptingInternalCall(
            [](const char* name, ScriptingInternalCallFunction, void* userData)
            { fprintf(static_cast<FILE*>(userData), "%s\t%d\n", name, GetScriptingInternalCallParameterCount(name)); },
            file);
        for (const char* awaiting : kCallsAwaitingTheirGroup)
            fprintf(file, "#awaiting\t%s\n", awaiting);
        CHECK_EQUAL(0, fclose(file));
    }

    TEST(Table_RunsTheCoreGroupsInOrder_ThenTheModules)
    {
        CHECK_EQUAL(78u, GetCoreBindingGroupCount());
        CHECK_EQUAL("ExportBaseClassBindings", GetCoreBindingGroupExporterName(0));
        CHECK_EQUAL("ExportInputBindings", GetCoreBindingGroupExporterName(41));
        CHECK_EQUAL("ExportApplicationBindings", GetCoreBindingGroupExporterName(42));
        CHECK_EQUAL("ExportAtomicSafetyHandleBindingsNew", GetCoreBindingGroupExporterName(77));
        CHECK(GetCoreBindingGroupExporterName(78) == nullptr);
        // The crash reporter's group stands twice and registers the same
        // calls both times.
        CHECK_EQUAL(GetCoreBindingGroupExporterName(3), GetCoreBindingGroupExporterName(7));
        CHECK(IsCoreBindingGroupBuilt(41) && IsCoreBindingGroupBuilt(42));

        // Registering everything again changes nothing.
        const size_t count = GetScriptingInternalCallCount();
        RegisterAllInternalCalls();
        CHECK_EQUAL(count, GetScriptingInternalCallCount());
        CHECK(FindScriptingInternalCallFunction("KavexEngine.AndroidJNI::GetVersion") == nullptr);
    }
}
