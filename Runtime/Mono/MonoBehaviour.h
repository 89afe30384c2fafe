#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallObjectState.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class MonoScript;
class Coroutine;
class AudioCustomFilter;
struct ObjectGUIState;
struct MessageData;

// The native object behind every instance of a game script. Script
// components (script type 0) sit on a game object and get update calls and
// messages; scriptable objects (script types 1 and 2) have no game object.
// A behaviour binds one managed class, through a script asset (m_Script) or
// directly, holds one reference on that class's script cache and reaches
// its message methods through the cache's method slots. The managed
// instance is the object's cached scripting object; "alive" means it still
// points back at a native object.
//
// Lifecycle: "__internalAwake" and "Awake" once (m_DidAwake), "OnEnable"
// whenever the behaviour joins its managers, "Main" and "Start" once before
// the first per-frame call (m_DidStart), "OnDisable" when it leaves them and
// "OnDestroy" when it is destroyed after having been awoken. Managed
// exceptions are logged with this object's instance ID and never reach the
// caller; an exception in "Awake" disables the behaviour.
//
// Stored form: the Behaviour fields, "m_Script" (PPtr<MonoScript>), "m_Name"
// (string), then the script's own fields.
//
// Main thread only, except that the managed instance may be created while
// objects are produced on the loading thread.
class MonoBehaviour : public Behaviour
{
    KAVEX_DECLARE_OBJECT(MonoBehaviour, Behaviour);

public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    // --- Lifecycle ---
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void SmartReset() override;
    bool IsAScriptedObject() override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool GetNeedsPerObjectTypeTree() const override { return true; }
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;
    void VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer) override;
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;
    uint32_t CalculateSupportedMessages() override;
    void WillDestroyComponent() override;
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabled() const override { return true; }
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    void CallAwake();
    // Sends "OnDisable" and "OnDisableINTERNAL" to a scriptable object that
    // is unloaded or destroyed outside a game object's destruction; answers
    // whether the instance is still alive.
    bool WillUnloadScriptableObject();
    bool WillDestroyScriptableObject() { return WillUnloadScriptableObject(); }
    bool IsDestroying() const { return m_IsDestroying; }
    void AddBehaviourCallbacksToManagers();
    void AddImageEffectCallbacksToManagers();
    void AddExternalDependencyCallbacksToManagers();
    void RemoveNodesFromLists();
    void ThreadedCleanup();

    // --- The bound script ---
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    int GetScriptType() const { return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kMonoScriptTypeUnset; }
    int GetExecutionOrder() const { return m_ScriptCache != nullptr ? m_ScriptCache->executionOrder : 0; }
    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    bool IsStateMachineBehaviour() const { return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour; }
    bool IsSharedBetweenAnimators() const { return m_ScriptCache != nullptr && m_ScriptCache->sharedBetweenAnimators; }
    bool IsPersistentStateMachineBehaviour() const { return IsStateMachineBehaviour() && IsPersistent(); }
    bool IsScriptableObject() const;
    bool ShouldRunBehaviour() const { return m_ScriptCache == nullptr || !m_ScriptCache->isStateMachineBehaviour; }
    bool ShouldRunStateMachineBehaviour() const
    {
        return IsStateMachineBehaviour() && (IsSharedBetweenAnimators() || !IsPersistent());
    }
    bool ShouldRunScriptableObject() const { return IsScriptableObject() && !IsStateMachineBehaviour(); }
    // The method of a slot (or of 29 + a message ID); empty when unbound.
    ScriptingMethodPtr GetMethod(int slot) const;

    // --- Binding a script ---
    const PPtr<MonoScript>& GetScript() const { return m_Script; }
    int GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    // Sets m_Script alone, for the reader that binds the instance with
    // RebuildMonoInstance before the object's data is read.
    void SetScriptInternal(const PPtr<MonoScript>& script) { m_Script = script; }
    void SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance = nullptr);
    void SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance = nullptr);
    void SetScriptingDataFrom(const MonoBehaviour& other);
    bool CanAssignScript(const PPtr<MonoScript>& script) const;
    void RebuildMonoInstance();
    void RebuildMonoInstance(ScriptingClassPtr klass, ScriptingObjectPtr instance, MonoScript* script);
    void RebuildMonoInstanceFromScriptChange(ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void SetupScriptingCache(ScriptingClassPtr klass, MonoScript* script);
    void ReleaseMonoInstance();
    void ReleaseScriptCache();
    void ValidateScript() {}
    void DoScriptRebuildWarning();
    core::string GetScriptClassName() const;
    core::string GetScriptFullClassName() const;
    core::string GetDebugDescription() const;

    template<class TransferFunction>
    PPtr<MonoScript> TransferEngineData(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferEngineAndInstance(TransferFunction& transfer);

    // --- Calls and messages ---
    void CallUpdateMethod(int slot);
    static CallObjectState DelayedStartCall(Object* object, void* userData);
    void InvokeOnRenderObject();
    virtual bool DoGUI(int layoutType, int a, int b);
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    static void HandleNotifications(void* receiver, int messageID, MessageData& data);
    static bool CanHandleNotifications(void* receiver, int messageID, MessageData& data);
    ScriptingObjectPtr InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                      ScriptingExceptionPtr* exception);
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    bool CallMethodInactive(ScriptingMethodPtr method);
    bool CallMethodInactive(const char* name);
    ScriptingMethodPtr FindMethod(const char* name) const;
    bool HasAudioCallback() const;
    AudioCustomFilter* GetOrCreateDSP();
    AudioCustomFilter* GetDSP() const;
    void SetByPassOnDSP(bool bypass);
    static bool IsInstanceValid(ScriptingObjectPtr instance);

    // --- Coroutines (MonoBehaviourCoroutines.cpp) ---
    // Makes a record for the enumerator, runs its first step and answers
    // false when it cannot be started or its first step threw; *out is the
    // record while it waits, null once it finished.
    bool TryCreateAndRunCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr startMethod, Coroutine** out);
    // The record of TryCreateAndRunCoroutine; null when finished or failed.
    Coroutine* CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr startMethod);
    // A coroutine for the value a method returned, when the method returns
    // an enumerator.
    Coroutine* HandleCoroutineReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returnValue);
    // Calls the instance method of that name with the argument and runs what
    // it returns as a coroutine.
    Coroutine* StartCoroutine(const char* name, ScriptingObjectPtr argument);
    // The starts that scripts make: a managed Coroutine, or null.
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    void StopCoroutine(const char* name);
    void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator);
    void StopCoroutineManaged(Coroutine* coroutine);
    void StopAllCoroutines();
    size_t GetActiveCoroutineCount() const { return m_ActiveCoroutines.size(); }

    // List membership, for tests and diagnostics.
    bool IsInUpdateList() const { return m_UpdateNode.is_linked(); }
    bool IsInFixedUpdateList() const { return m_FixedUpdateNode.is_linked(); }
    bool IsInLateUpdateList() const { return m_LateUpdateNode.is_linked(); }
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterUnloadDomainCallback(void (*callback)());
    static void InitializeSerializationByCodeGenerationThread() {}
    static void CleanupSerializationByCodeGenerationThread() {}

    // Joining and leaving the managers; the membership rule of Behaviour
    // calls them, and so does the scripting manager's domain reload.
    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~MonoBehaviour() override;

private:
    bool IsAlive() const { return IsInstanceValid(GetInstance()); }
    bool IsGameObjectActive() const;
    // Invokes a method slot on the instance with its arguments cut to the
    // method, exceptions logged; answers whether it threw. Nothing without
    // the method.
    bool InvokeSlotChecked(int slot);
    void CallStart();
    // The destructor's: records still listed lose their behaviour.
    void ForgetActiveCoroutines();

    PPtr<MonoScript> m_Script;
    core::string m_Name;
    MonoScriptCache* m_ScriptCache;
    const ScriptingMethodPtr* m_Methods;
    List<Coroutine> m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ListNode<MonoBehaviour> m_GUINode;
    ListNode<MonoBehaviour> m_OnRenderObjectNode;
    ObjectGUIState* m_GUIState;
    // Set at construction and not read yet: a compilation unit that holds
    // every member of the class would otherwise warn.
    [[maybe_unused]] uint32_t m_GUITargetDisplays;
    bool m_DidAwake;
    bool m_DidStart;
    bool m_UseGUILayout;
    bool m_IsDestroying;
    AudioCustomFilter* m_AudioCustomFilter;
};

// One attribute: TypeHandlesCachedScriptedObjInstantiationAttribute.
template<>
const ConstVariantRef* RegisterAttributes<MonoBehaviour>(unsigned long& count);

// The cache-type-independent tests and texts of script binding.
bool IsValidScriptType(int type);
core::string FormatScriptTypeError(int type, const core::string& className);
// Reset, SmartReset and, when `awake`, the awake of an object created from
// code.
void ResetAndApplyDefaultReferencesOnNewMonoBehaviour(MonoBehaviour& behaviour, bool awake);
ScriptingArrayPtr RequiredComponentsOf(ScriptingClassPtr klass);
ScriptingArrayPtr RequiredComponentsOf(MonoBehaviour* behaviour);
