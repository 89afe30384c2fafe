#include "Runtime/GameCode/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

AsyncOperation::AsyncOperation(MemLabelId label)
    : m_MemLabel(label), m_RefCount(1), m_CoroutineCallback(nullptr), m_CoroutineCleanup(nullptr),
      m_CoroutineUserData(nullptr), m_CoroutineObject(0)
{
}

AsyncOperation::~AsyncOperation() {}

void AsyncOperation::Retain()
{
    Kavex::atomic_retain(&m_RefCount);
}

void AsyncOperation::Release()
{
    if (!Kavex::atomic_release(&m_RefCount))
        return;
    // The label lives in the block being freed.
    const MemLabelId label = m_MemLabel;
    KAVEX_DELETE(this, label);
}

int AsyncOperation::GetRefCount() const
{
    return Kavex::atomic_load_explicit(&m_RefCount, Kavex::memory_order_relaxed);
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* object, void* userData,
                                          CoroutineCleanup cleanup)
{
    m_CoroutineCallback = callback;
    m_CoroutineObject = object != nullptr ? object->GetInstanceID() : 0;
    m_CoroutineUserData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::ClearCoroutineCallback()
{
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Cleared before anything runs: the hook or its clean-up may set a new
    // hook, or release the operation's last reference held by the coroutine.
    const CoroutineCallback callback = m_CoroutineCallback;
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* const userData = m_CoroutineUserData;
    const int objectID = m_CoroutineObject;
    ClearCoroutineCallback();

    Object* object = nullptr;
    if (objectID != 0)
    {
        object = Object::IDToPointer(objectID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(objectID);
    }
    if (object != nullptr)
        callback(object, userData);
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* const userData = m_CoroutineUserData;
    ClearCoroutineCallback();
    if (cleanup != nullptr)
        cleanup(userData);
}
