#include "Runtime/Export/NativeValueBindings.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
// The wrapper's m_Ptr, right after the object header.
template<class T>
T*& WrappedNative(ScriptingObjectPtr self)
{
    return *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + kScriptingObjectHeaderSize);
}

} // namespace

void Gradient_CUSTOM_Init(ScriptingObjectPtr self)
{
    WrappedNative<Gradient>(self) = KAVEX_NEW(Gradient, kMemScriptManager)();
}

void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    // Swapped out first, so that a second release frees nothing.
    Gradient* gradient = Kavex::atomic_exchange_explicit(&WrappedNative<Gradient>(self),
                                                         static_cast<Gradient*>(nullptr), Kavex::memory_order_acq_rel);
    if (gradient != nullptr)
        KAVEX_DELETE(gradient, kMemScriptManager);
}

void ExportNativeValueBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Gradient::Init", &Gradient_CUSTOM_Init);
    RegisterScriptingInternalCall("KavexEngine.Gradient::Cleanup", &Gradient_CUSTOM_Cleanup);
}
