#pragma once

#include <cstdint>

// One pair of start-up and clean-up callbacks with its sort key.
struct OrderedCallback
{
    typedef void (*Function)(void* userData);

    int32_t order; // lower initialises earlier and cleans up later
    void* userData;
    Function initialize; // may be null
    Function cleanup;    // may be null
    bool initialized;    // the initialiser has run; it never runs twice

    bool operator<(const OrderedCallback& other) const { return order < other.order; }
};

// The registry proper: a fixed array, so that registering from static
// constructors needs no heap and no constructed object (zero-initialised
// storage is enough). Records are never removed.
struct OrderedCallbackRegistry
{
    enum
    {
        kMaxCallbacks = 500
    };

    OrderedCallback callbacks[kMaxCallbacks];
    int32_t count;

    // Ends the process with -1 after logging when the registry is full.
    void Register(OrderedCallback::Function initialize, OrderedCallback::Function cleanup, int32_t order,
                  void* userData);
    // Sorts by order and runs every initialiser that has not run yet,
    // including those registered by an initialiser during the walk.
    void ExecuteInitializations();
    // Runs every clean-up from the last record to the first; the registry
    // itself is left as it is.
    void ExecuteCleanup();
};

// Static registrar: declare one object per callback pair at namespace scope.
// The runtime runs the initialisers once the memory manager is up, and the
// clean-ups near the end of shutdown.
class RegisterRuntimeInitializeAndCleanup
{
public:
    typedef OrderedCallback::Function CallbackFunction;

    RegisterRuntimeInitializeAndCleanup(CallbackFunction initialize, CallbackFunction cleanup, int order = 0,
                                        void* userData = nullptr)
    {
        Register(initialize, cleanup, order, userData);
    }

    static void Register(CallbackFunction initialize, CallbackFunction cleanup, int order, void* userData);
    static void ExecuteInitializations();
    static void ExecuteCleanup();
};
