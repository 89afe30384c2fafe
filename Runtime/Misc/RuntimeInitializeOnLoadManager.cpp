#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(RuntimeInitializeOnLoadManager, 300, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(RuntimeInitializeOnLoadManager);

namespace
{
// The loading modes whose loads run the lists: the first scene, with and
// without its awake sequence.
const int32_t kRunOnLoadFirstScene = 2;
const int32_t kRunOnLoadFirstSceneWithoutAwake = 4;

template<class T>
bool IsIndexOf(int32_t index, const std::vector<T>& table)
{
    return index >= 0 && static_cast<size_t>(index) < table.size();
}

// A vector read to exactly its stored count holds no spare capacity.
template<class T>
void TrimRunOnLoadVector(std::vector<T>& data)
{
    data.shrink_to_fit();
}
} // namespace

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Align();
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Align();
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Align();
    transfer.Transfer(m_IsKavexClass, "m_IsKavexClass");
    transfer.Align();
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    transfer.Align();
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
    transfer.Align();
}

RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
{
}

template<class TransferFunction>
void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    // The manager holds no object references: remapping has nothing to do.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
        transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
        transfer.Align();
        transfer.Transfer(m_ClassInfos, "m_ClassInfos");
        transfer.Align();
        transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
        transfer.Align();
        transfer.Transfer(m_BeforeKavexMethodExecutionOrders, "m_BeforeKavexMethodExecutionOrders");
        transfer.Transfer(m_AfterKavexMethodExecutionOrders, "m_AfterKavexMethodExecutionOrders");
        transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
        transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            TrimRunOnLoadVector(m_AssemblyNames);
            TrimRunOnLoadVector(m_NamespaceNames);
            TrimRunOnLoadVector(m_ClassInfos);
            TrimRunOnLoadVector(m_ClassMethodInfos);
            TrimRunOnLoadVector(m_BeforeKavexMethodExecutionOrders);
            TrimRunOnLoadVector(m_AfterKavexMethodExecutionOrders);
            TrimRunOnLoadVector(m_BeforeMethodExecutionOrders);
            TrimRunOnLoadVector(m_AfterMethodExecutionOrders);
        }
    }
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(RuntimeInitializeLoadType type)
{
    if (type == kBeforeSceneLoad)
    {
        ExecuteInitializeOnLoad(m_BeforeKavexMethodExecutionOrders);
        ExecuteInitializeOnLoad(m_BeforeMethodExecutionOrders);
    }
    else
    {
        ExecuteInitializeOnLoad(m_AfterKavexMethodExecutionOrders);
        ExecuteInitializeOnLoad(m_AfterMethodExecutionOrders);
    }
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(ExecutionOrder order)
{
    int dropped = 0;
    for (int32_t index : order)
    {
        // The tables may change under a running method: every step checks
        // against them as they are now.
        if (!IsIndexOf(index, m_ClassMethodInfos))
        {
            ++dropped;
            continue;
        }
        const ClassMethodInfo& method = m_ClassMethodInfos[index];
        if (!IsIndexOf(method.m_ClassIndex, m_ClassInfos))
        {
            ++dropped;
            continue;
        }
        const ClassInfo& info = m_ClassInfos[method.m_ClassIndex];
        if (!IsIndexOf(info.m_AssemblyNameIndex, m_AssemblyNames) ||
            !IsIndexOf(info.m_NamespaceIndex, m_NamespaceNames))
        {
            ++dropped;
            continue;
        }
        // Copies: the call may change the tables.
        const core::string methodName = method.m_MethodName;
        ScriptingClassPtr klass =
            scripting_class_from_fullname(m_AssemblyNames[info.m_AssemblyNameIndex].c_str(),
                                          m_NamespaceNames[info.m_NamespaceIndex].c_str(), info.m_ClassName.c_str());
        if (klass == nullptr)
            continue;
        ScriptingMethodPtr found = scripting_class_get_method_from_name(klass, methodName.c_str(), -1);
        if (found == nullptr)
            continue;
        ScriptingInvocation invocation(found);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    if (dropped != 0)
        WarningString(
            Format("%d run-on-load method(s) name an entry outside the stored tables and are skipped.", dropped));
}

void RuntimeInitializeOnSceneLoadedBeforeAwake(int, AwakeFromLoadQueue&, int32_t loadingMode)
{
    if (loadingMode != kRunOnLoadFirstScene && loadingMode != kRunOnLoadFirstSceneWithoutAwake)
        return;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr())
        manager->ExecuteInitializeOnLoad(kBeforeSceneLoad);
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Register(RuntimeInitializeOnSceneLoadedBeforeAwake);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Unregister(RuntimeInitializeOnSceneLoadedBeforeAwake);
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManagerPtr()
{
    return GetRuntimeInitializeOnLoadManager();
}
