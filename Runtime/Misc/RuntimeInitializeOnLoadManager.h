#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Containers/String.h"

class AwakeFromLoadQueue;

// Which lists a run takes: the two before-lists, or (any other value) the
// two after-lists.
// Stored in the game's data as a number; any number is a value of the type
// (anything but kBeforeSceneLoad runs after the scene loads).
enum RuntimeInitializeLoadType : int
{
    kAfterSceneLoad = 0,
    kBeforeSceneLoad = 1
};

// The static script methods the game marks to run once when it starts,
// resolved and put in execution order when the player was built: stored by
// assembly, namespace, class and method name in the global managers (slot
// 18, persistent type ID 300). Around the first scene (a load in mode 2,
// or 4 which runs no awake sequence) the engine's own methods run before
// the game's: the before-lists after the scene's objects are registered and
// before any is awakened, the after-lists once the scene is integrated.
// A method is looked up by name in the loaded script assemblies; a class
// or method that is not there is skipped without a message, and an
// exception it throws is logged and the list goes on.
//
// Stored indices are not trusted: an index list entry past the method
// table, or a method whose class index is past the class table, or a class
// whose assembly or namespace index is past its name table, is dropped from
// the run with one warning per list run, never read.
//
// Main thread only.
class RuntimeInitializeOnLoadManager : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(RuntimeInitializeOnLoadManager, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    struct ClassInfo
    {
        int32_t m_AssemblyNameIndex = 0;
        int32_t m_NamespaceIndex = 0;
        core::string m_ClassName;
        int32_t m_NumOfMethods = 0; // stored, not used at run time
        int32_t m_MethodIndex = 0;  // stored, not used at run time
        bool m_IsKavexClass = false;

        static const char* GetTypeString() { return "ClassInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct ClassMethodInfo
    {
        int32_t m_ClassIndex = 0;
        core::string m_MethodName;
        int32_t m_OrderNumber = 0; // stored, not used at run time

        static const char* GetTypeString() { return "ClassMethodInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    typedef std::vector<int32_t> ExecutionOrder;

    RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    virtual void Update() {}

    // Runs the lists of `type`, the engine's list first; each list is
    // copied before it runs, so a running method cannot disturb it.
    void ExecuteInitializeOnLoad(RuntimeInitializeLoadType type);
    // Runs one list of indices into the method table.
    void ExecuteInitializeOnLoad(ExecutionOrder order);

    // Registers the before-awake hook of scene loads; a full callback list
    // logs its own error.
    static void InitializeClass();
    static void CleanupClass();

    // The stored tables, read directly by their users and the tests.
    std::vector<core::string> m_AssemblyNames;
    std::vector<core::string> m_NamespaceNames;
    std::vector<ClassInfo> m_ClassInfos;
    std::vector<ClassMethodInfo> m_ClassMethodInfos;
    ExecutionOrder m_BeforeKavexMethodExecutionOrders;
    ExecutionOrder m_AfterKavexMethodExecutionOrders;
    ExecutionOrder m_BeforeMethodExecutionOrders;
    ExecutionOrder m_AfterMethodExecutionOrders;

protected:
    ~RuntimeInitializeOnLoadManager() override {}
};

// The scene loader's before-awake hook: runs the before-lists for a load
// in mode 2 or 4; any other mode does nothing.
void RuntimeInitializeOnSceneLoadedBeforeAwake(int sceneHandle, AwakeFromLoadQueue& queue, int32_t loadingMode);

// The manager of slot 18, or null when the slot is empty.
RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr();
