#pragma once

// How a new object's instance ID is registered (see Object::Produce).
enum ObjectCreationMode
{
    // Created on the main thread; registration takes the creation lock.
    kObjectCreationDefault = 0,
    // Created on another thread: a given instance ID is stored but not
    // registered; the main thread registers the object later.
    kObjectCreationNonMainThread = 1,
    // The caller already holds the creation lock.
    kObjectCreationNoLock = 2
};
