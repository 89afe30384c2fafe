#include "Runtime/PluginInterface/KavexInterfaceRegistry.h"

#include <map>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/PluginInterface/IKavexRenderingExtensions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef std::map<KavexInterfaceGUID, IKavexInterface*> InterfaceMap;

InterfaceMap* s_KavexInterfaceRegistry = nullptr;
IKavexInterfaces s_KavexInterfaces;
IKavexGraphics s_KavexGraphics;
KavexGfxRenderer s_KavexGraphicsRenderer = kKavexGfxRendererNull;
// Read and raised atomically: plugins reserve ids from any thread.
Kavex::atomic_word s_KavexRenderingExtEventStart = kKavexRenderingExtUserEventsStart;

IKavexInterface* GetInterfaceImpl(KavexInterfaceGUID guid)
{
    if (s_KavexInterfaceRegistry == nullptr)
        return nullptr;
    const InterfaceMap::const_iterator found = s_KavexInterfaceRegistry->find(guid);
    return found != s_KavexInterfaceRegistry->end() ? found->second : nullptr;
}

void RegisterInterfaceImpl(KavexInterfaceGUID guid, IKavexInterface* ptr)
{
    // insert keeps the first registration of an identifier.
    if (s_KavexInterfaceRegistry != nullptr)
        s_KavexInterfaceRegistry->insert(InterfaceMap::value_type(guid, ptr));
}

IKavexInterface* GetInterfaceSplitImpl(uint64_t high, uint64_t low)
{
    return GetInterfaceImpl(KavexInterfaceGUID(high, low));
}

void RegisterInterfaceSplitImpl(uint64_t high, uint64_t low, IKavexInterface* ptr)
{
    RegisterInterfaceImpl(KavexInterfaceGUID(high, low), ptr);
}

void StaticInitializeIKavexInterfaces(void*)
{
    s_KavexInterfaceRegistry = KAVEX_NEW(InterfaceMap, kMemPermanent)();
    s_KavexInterfaces.GetInterface = GetInterfaceImpl;
    s_KavexInterfaces.RegisterInterface = RegisterInterfaceImpl;
    s_KavexInterfaces.GetInterfaceSplit = GetInterfaceSplitImpl;
    s_KavexInterfaces.RegisterInterfaceSplit = RegisterInterfaceSplitImpl;
}

void StaticCleanupIKavexInterfaces(void*)
{
    KAVEX_DELETE(s_KavexInterfaceRegistry, kMemPermanent);
    s_KavexInterfaceRegistry = nullptr;
}

KavexGfxRenderer GetRendererImpl()
{
    return s_KavexGraphicsRenderer;
}

void RegisterDeviceEventCallbackImpl(IKavexGraphicsDeviceEventCallback callback)
{
    // The array logs a full registration itself; a null function is simply
    // not stored.
    if (callback != nullptr)
        GlobalCallbacks::Get().graphicsDeviceEvent.Register(callback);
}

void UnregisterDeviceEventCallbackImpl(IKavexGraphicsDeviceEventCallback callback)
{
    if (callback != nullptr)
        GlobalCallbacks::Get().graphicsDeviceEvent.Unregister(callback);
}

int ReserveEventIDRangeImpl(int count)
{
    return Kavex::atomic_fetch_add_explicit(&s_KavexRenderingExtEventStart, count, Kavex::memory_order_seq_cst) + count;
}

void StaticInitializeIKavexGraphics(void*)
{
    s_KavexGraphics.GetRenderer = GetRendererImpl;
    s_KavexGraphics.RegisterDeviceEventCallback = RegisterDeviceEventCallbackImpl;
    s_KavexGraphics.UnregisterDeviceEventCallback = UnregisterDeviceEventCallbackImpl;
    s_KavexGraphics.ReserveEventIDRange = ReserveEventIDRangeImpl;
    GetKavexInterfaces()->RegisterInterface(KavexInterfaceGUIDOf<IKavexGraphics>::Value(),
                                            reinterpret_cast<IKavexInterface*>(&s_KavexGraphics));
}

RegisterRuntimeInitializeAndCleanup s_IKavexInterfacesRegistration(StaticInitializeIKavexInterfaces,
                                                                   StaticCleanupIKavexInterfaces, -1);
RegisterRuntimeInitializeAndCleanup s_IKavexGraphicsRegistration(StaticInitializeIKavexGraphics, nullptr, 0);
} // namespace

IKavexInterfaces* GetKavexInterfaces()
{
    return &s_KavexInterfaces;
}

IKavexGraphics* GetKavexGraphicsInterface()
{
    return &s_KavexGraphics;
}

KavexGfxRenderer GetKavexGraphicsRenderer()
{
    return s_KavexGraphicsRenderer;
}

void SetKavexGraphicsRenderer(KavexGfxRenderer renderer)
{
    s_KavexGraphicsRenderer = renderer;
}

int GetKavexRenderingExtEventStart()
{
    return Kavex::atomic_load_explicit(&s_KavexRenderingExtEventStart, Kavex::memory_order_acquire);
}

void SetKavexRenderingExtEventStart(int value)
{
    Kavex::atomic_store_explicit(&s_KavexRenderingExtEventStart, value, Kavex::memory_order_release);
}
