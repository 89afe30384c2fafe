#include <pthread.h>
#include <type_traits>

#include "Runtime/Threads/ThreadSpecificValue.h"

// The platform key is a pthread key, carried as an integer by the neutral
// header.
static_assert(std::is_integral<pthread_key_t>::value && sizeof(pthread_key_t) <= sizeof(uint32_t),
              "a pthread key fits the integer a thread-specific value keeps");

namespace thread_specific
{
bool CreateKey(uint32_t* key, void (*atThreadExit)(void*))
{
    pthread_key_t created;
    if (pthread_key_create(&created, atThreadExit) != 0)
        return false;
    *key = static_cast<uint32_t>(created);
    return true;
}

void DeleteKey(uint32_t key)
{
    pthread_key_delete(static_cast<pthread_key_t>(key));
}

uintptr_t GetKeyValue(uint32_t key)
{
    return reinterpret_cast<uintptr_t>(pthread_getspecific(static_cast<pthread_key_t>(key)));
}

bool SetKeyValue(uint32_t key, uintptr_t word)
{
    return pthread_setspecific(static_cast<pthread_key_t>(key), reinterpret_cast<void*>(word)) == 0;
}
} // namespace thread_specific
