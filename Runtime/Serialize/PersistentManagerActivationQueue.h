#pragma once

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ThreadedActivationQueue.h"

struct PersistentManager::ActivationQueue : public ThreadedActivationQueue
{
};
