#include "Runtime/Threads/Thread.h"

ThreadId Thread::mainThreadId = pthread_self();
