#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"

class MonoScriptCache;

// A script asset: names one managed class by assembly file, namespace and
// class name (a nested class as "Outer/Inner") and holds that class's
// script cache, through which script components and scriptable objects
// reach their class. Every script asset known at run time is entered in the
// script registry (MonoScriptManager).
//
// Stored form (version 4), after the NamedObject fields: "m_ExecutionOrder"
// (int), "m_PropertiesHash" (Hash128), "m_ClassName", "m_Namespace",
// "m_AssemblyName" (strings), "m_IsEditorScript" (bool, not aligned). The
// source text of the TextAsset base is not stored. Data of version 1 or
// less, read along its type tree, names the assembly in
// "m_AssemblyIdentifier", which is converted.
//
// The cache is built when the asset is awoken, on the loading thread
// (AwakeFromLoadThreaded) or on the main thread; everything else runs on
// the main thread.
class MonoScript : public TextAsset
{
    KAVEX_DECLARE_OBJECT(MonoScript, TextAsset);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    void ThreadedCleanup() {}
    virtual const core::string& GetScriptClassName() const { return m_ClassName; }

    // Sets the text, the names and the editor flag, zeroes the properties
    // hash and enters the asset in the script registry.
    void InitializeAndRegisterScript(const core::string& text, const core::string& className,
                                     const core::string& nameSpace, const core::string& assemblyName,
                                     bool isEditorScript);
    // The same for a managed class: no text, its nested name, its own
    // namespace, its assembly; not an editor script.
    void InitializeAndRegisterScript(ScriptingClassPtr klass);

    // Takes (and retains) the class's cache; a previous cache is kept
    // referenced, so callers use Rebuild unless there is none.
    void Renew(ScriptingClassPtr klass);
    // Releases the previous cache, then as Renew.
    void Rebuild(ScriptingClassPtr klass);
    // Looks the class up by the stored names (null when it is not loaded),
    // then as Rebuild.
    void RebuildFromAwake();
    // Releases the cache.
    void CleanupScriptCache();
    void Release();

    ScriptingClassPtr GetClass() const;
    // The cache's MonoScriptType; -1 without a cache.
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // "Namespace.Class", or the class name alone without a namespace.
    core::string GetScriptFullClassName() const;
    // An instance method of the class by name; null without a cache.
    ScriptingMethodPtr FindMethod(const char* name) const;
    Hash128 GetPropertiesHash() const { return m_PropertiesHash; }

    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }

protected:
    ~MonoScript() override;

private:
    int m_ExecutionOrder;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
    bool m_IsEditorScript;
};

// A new script asset for a managed class that has none: registered, reset,
// set up for the class and awoken as created from code.
MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass);

// Appends the names of the class's enclosing classes, outermost first, each
// followed by "/", then the class's own name.
void AppendNestedClassName(ScriptingClassPtr klass, core::string_with_label<kMemTempAllocId>& out);

// Script class identifiers: "assembly:namespace:class", the namespace being
// that of the outermost enclosing class and the class name the nested one.
void GetScriptClassIdComponents(ScriptingClassPtr klass, core::string_with_label<kMemTempAllocId>& assembly,
                                core::string_with_label<kMemTempAllocId>& nameSpace,
                                core::string_with_label<kMemTempAllocId>& className);
core::string BuildScriptClassId(ScriptingClassPtr klass);
core::string BuildScriptClassId(const core::string& assembly, const core::string& nameSpace,
                                const core::string& className);
// Splits an identifier at ":" (empty parts dropped): three parts give all
// three outputs, two parts an empty namespace and the class, any other
// count the assembly alone (the other outputs are left as they were).
void GetScriptClassIdComponents(const core::string& id, core::string_with_label<kMemTempAllocId>& assembly,
                                core::string_with_label<kMemTempAllocId>& nameSpace,
                                core::string_with_label<kMemTempAllocId>& className);
// The class the identifier names (its assembly with ".dll" added); null for
// an empty identifier.
ScriptingClassPtr GetClassFromScriptClassId(const core::string& id);
