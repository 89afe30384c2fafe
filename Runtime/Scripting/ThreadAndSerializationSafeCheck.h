#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

class MonoBehaviour;

// The thread and serialization safety check of the engine calls that
// scripts make. Every thread keeps one word of flags saying whether it may
// use the engine's scripting interface now; a binding lets a call through
// exactly when its thread's word is kThreadAndSerializationSafeCheckMainThread
// alone (the main thread, no script object being serialized, no script
// constructor running, recursive transfer allowed), and otherwise reports
// the call by its script-side name, which logs an error and raises a
// managed exception into the calling script.
//
// The flags and the behaviour being serialized are kept per thread and read
// and written without locks; the behaviour whose constructor runs is one
// process-wide value while its flag is per thread. A thread's word is 0
// until it sets a flag.
enum ThreadAndSerializationSafeCheckFlags : uint32_t
{
    kThreadAndSerializationSafeCheckMainThread = 1,                    // set once, never cleared
    kThreadAndSerializationSafeCheckMonoBehaviourBeingTransferred = 2, // a script object is being serialized
    kThreadAndSerializationSafeCheckConstructorBeingCalled = 4,        // a script object's constructor runs
    kThreadAndSerializationSafeCheckRecursiveTransferDisallowed = 8
};

enum : int
{
    // The buffer a report's message is formatted into; longer texts are cut.
    kThreadAndSerializationSafeCheckMessageSize = 1024
};

// The calling thread's flags (bits of ThreadAndSerializationSafeCheckFlags).
extern ThreadSpecificValue<uint32_t> g_ThreadAndSerializationSafeCheckBitField;

// Makes the calling thread's word exactly kThreadAndSerializationSafeCheckMainThread.
// Called once on the main thread by the runtime initialisation, before any
// script runs.
void ThreadAndSerializationSafeCheckInitFromMainThread();

// Records the script object being serialized on the calling thread and
// sets the serialization flag; null records none and clears the flag. The
// awake steps of loading save the record, clear it while they call awake
// and put it back afterwards.
void ThreadAndSerializationSafeCheckSetMonoBehaviourBeingTransferred(MonoBehaviour* behaviour);
// The calling thread's record; null for none.
MonoBehaviour* ThreadAndSerializationSafeCheckGetMonoBehaviourBeingTransferred();
// Whether the calling thread is serializing a script object.
bool IsMonoBehaviourBeingTransferredInCurrentThread();

// Set around the managed constructor of a script object, cleared with null
// afterwards: records the behaviour (process-wide) and sets or clears the
// calling thread's constructor flag.
void ThreadAndSerializationSafeCheckSetMonoBehaviourConstructorBeingCalled(MonoBehaviour* behaviour);

// Allows or forbids recursive transfers on the calling thread; forbidding
// also makes the bindings refuse calls on it.
void ThreadAndSerializationSafeCheckAllowRecursiveTransfer(bool allow);
bool ThreadAndSerializationSafeCheckIsRecursiveTransferAllowed();

// Reports a call refused by the check, named as scripts know it ("GetAxis",
// "ScriptableObject.ctor"): logs the message that fits the calling
// thread's flags as an error (attached to the behaviour concerned, if any)
// and raises it as a KavexEngine.KavexException into the calling script.
// Call it only from an internal call, with nothing on the native stack that
// needs a destructor: it never returns.
[[noreturn]] void ThreadAndSerializationSafeCheckReportError(const char* name);

// The guard at the top of a binding: one thread-specific load and one
// compare; refused calls do not return.
inline void ThreadAndSerializationSafeCheck(const char* name)
{
    if (__builtin_expect(g_ThreadAndSerializationSafeCheckBitField != kThreadAndSerializationSafeCheckMainThread, 0))
        ThreadAndSerializationSafeCheckReportError(name);
}

// What a report names of a behaviour: its instance ID, its script type (1
// and 2 are the scriptable-object kinds), its script class name and its
// object name.
struct ThreadAndSerializationSafeCheckBehaviourInfo
{
    int instanceID;
    int scriptType;
    core::string className;
    core::string objectName;
};

// The message of a report for a thread with `flags`, and the instance ID
// it is attached to (0: none). `transferred` and `constructed` describe
// the behaviour being serialized on the thread and the one whose
// constructor runs; either may be null, and a flag whose behaviour is
// unknown falls back to the main-thread message. The report formats with
// this; it raises nothing.
void ThreadAndSerializationSafeCheckFormatError(uint32_t flags, const char* name,
                                                const ThreadAndSerializationSafeCheckBehaviourInfo* transferred,
                                                const ThreadAndSerializationSafeCheckBehaviourInfo* constructed,
                                                char (&message)[kThreadAndSerializationSafeCheckMessageSize],
                                                int& instanceID);
