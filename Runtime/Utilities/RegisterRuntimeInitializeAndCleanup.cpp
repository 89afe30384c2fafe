#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

// Zero-initialised before any static constructor runs, so registrations from
// other translation units never see it unconstructed.
static OrderedCallbackRegistry gRuntimeCallbacks;

void OrderedCallbackRegistry::Register(OrderedCallback::Function initialize, OrderedCallback::Function cleanup,
                                       int32_t order, void* userData)
{
    if (count >= kMaxCallbacks)
    {
        const core::string message =
            Format("RegisterRuntimeInitializeAndCleanup::Register has reached the limit %d MaxLimit %d", count,
                   static_cast<int>(kMaxCallbacks));
        DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kLogFlagError);
        exit(-1);
    }
    OrderedCallback& callback = callbacks[count];
    callback.order = order;
    callback.userData = userData;
    callback.initialize = initialize;
    callback.cleanup = cleanup;
    callback.initialized = false;
    ++count;
}

void OrderedCallbackRegistry::ExecuteInitializations()
{
    if (count == 0)
        return;
    std::sort(callbacks, callbacks + count);
    // The count is read again after every callback: an initialiser may
    // register more, which run later in this walk.
    for (int32_t i = 0; i < count; ++i)
    {
        OrderedCallback& callback = callbacks[i];
        if (callback.initialize != nullptr && !callback.initialized)
        {
            callback.initialize(callback.userData);
            callbacks[i].initialized = true;
        }
    }
}

void OrderedCallbackRegistry::ExecuteCleanup()
{
    for (int32_t i = count - 1; i >= 0; --i)
    {
        if (callbacks[i].cleanup != nullptr)
            callbacks[i].cleanup(callbacks[i].userData);
    }
}

void RegisterRuntimeInitializeAndCleanup::Register(CallbackFunction initialize, CallbackFunction cleanup, int order,
                                                   void* userData)
{
    gRuntimeCallbacks.Register(initialize, cleanup, order, userData);
}

void RegisterRuntimeInitializeAndCleanup::ExecuteInitializations()
{
    gRuntimeCallbacks.ExecuteInitializations();
}

void RegisterRuntimeInitializeAndCleanup::ExecuteCleanup()
{
    gRuntimeCallbacks.ExecuteCleanup();
}
