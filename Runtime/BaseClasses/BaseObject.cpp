#include "Runtime/BaseClasses/BaseObject.h"

#include <cstddef>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Profiler/MemoryProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/Thread.h"

namespace
{
ExecutionRestrictions gExecutionRestrictions = kNoRestriction;
}

int BaseObjectInternal::g_FillNewObjectBlocksForTesting = -1;

ExecutionRestrictions GetExecutionRestrictions()
{
    return gExecutionRestrictions;
}

ExecutionRestrictions SetExecutionRestrictions(ExecutionRestrictions restrictions)
{
    const ExecutionRestrictions previous = gExecutionRestrictions;
    gExecutionRestrictions = restrictions;
    return previous;
}

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0),
      m_Bits((static_cast<uint32_t>(label.identifier) & kMemLabelMask) | (kUncomputedTypeIndex << kTypeIndexShift)),
      m_EventIndex(nullptr),
      m_ProfilerListIndex(-1)
{
    MemLabelId rootless = {kNoRoot, label.identifier};
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(rootless);
    if (allocator != nullptr && allocator->GetProfilerHeader(this) != nullptr)
        m_Bits |= kIsRootOwnerBit;
}

Object::~Object()
{
    Assert(m_EventIndex == nullptr);
    Assert(!m_MonoReference.HasTarget());
}

// Object has a virtual table, so offsetof is only conditionally supported;
// g++ gives the member's offset after the table pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
size_t Object::GetOffsetOfInstanceIdMember()
{
    return offsetof(Object, m_InstanceID);
}
#pragma GCC diagnostic pop

MemLabelId Object::GetMemoryLabel() const
{
    if ((m_Bits & kIsRootOwnerBit) != 0)
        return CreateMemLabel(GetMemoryLabelIdentifier(), static_cast<const void*>(this));
    MemLabelId label = {kNoRoot, GetMemoryLabelIdentifier()};
    return label;
}

void Object::SetHideFlags(HideFlags flags)
{
    const uint32_t mask = static_cast<uint32_t>(kHideFlagsMask) << kHideFlagsShift;
    m_Bits = (m_Bits & ~mask) | ((static_cast<uint32_t>(flags) & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    profiler_change_persistancy(m_InstanceID, IsPersistent(), persistent);
    m_Bits = persistent ? (m_Bits | kPersistentBit) : (m_Bits & ~kPersistentBit);
}

void Object::CalculateCachedTypeIndex(Object* object)
{
    const uint32_t index = object->GetTypeVirtualInternal()->GetRuntimeTypeIndex();
    // An unnumbered type (registered after the index build, or never) keeps
    // the "not computed" value, which no type range contains.
    const uint32_t cached = index < RTTI::kMaxRuntimeTypeCount ? index : static_cast<uint32_t>(kUncomputedTypeIndex);
    object->m_Bits = (object->m_Bits & ((1u << kTypeIndexShift) - 1)) | (cached << kTypeIndexShift);
}

size_t Object::GetRuntimeMemorySize() const
{
    return MemoryProfiler::GetRelatedMemorySize(this);
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        Assert(!m_MonoReference.HasTarget());
        m_MonoReference.AcquireStrong(wrapper);
        Scripting::SetCachedPtrOnScriptingWrapper(wrapper, this);
        return;
    }
    if (!m_MonoReference.HasTarget())
        return;
    ScriptingObjectPtr current = m_MonoReference.Resolve();
    if (current != nullptr)
        Scripting::SetCachedPtrOnScriptingWrapper(current, nullptr);
    m_MonoReference.ReleaseAndClear();
}

void Object::SetupWeakHandle()
{
    if (!m_MonoReference.HasTarget())
        return;
    ScriptingObjectPtr wrapper = m_MonoReference.Resolve();
    ScriptingGCHandle weak;
    weak.Acquire(wrapper, GCHANDLE_WEAK);
    SetCachedScriptingObject(nullptr);
    m_MonoReference = weak;
}

bool Object::RevertWeakHandle()
{
    if (!m_MonoReference.HasTarget())
        return false;
    ScriptingObjectPtr wrapper = m_MonoReference.Resolve();
    m_MonoReference.ReleaseAndClear();
    if (wrapper == nullptr)
        return false;
    SetCachedScriptingObject(wrapper);
    return true;
}

// --- Events ---

EventEntry* Object::AddEvent(EventEntry::Callback callback, void* userData)
{
    // The event pool is not thread-safe.
    Assert(Thread::CurrentThreadIsMainThread());
    m_EventIndex = GetEventManager().AddEvent(callback, userData, m_EventIndex);
    return m_EventIndex;
}

void Object::RemoveEvent(EventEntry::Callback callback, void* userData)
{
    Assert(Thread::CurrentThreadIsMainThread());
    m_EventIndex = GetEventManager().RemoveEvent(m_EventIndex, callback, userData);
}

bool Object::HasEvent(EventEntry::Callback callback, void* userData) const
{
    return EventManager::HasEvent(m_EventIndex, callback, userData);
}

void Object::InvokeEvent(int eventCode)
{
    Assert(Thread::CurrentThreadIsMainThread());
    EventManager::InvokeEvent(m_EventIndex, this, eventCode);
}
