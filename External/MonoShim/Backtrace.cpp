// Stack addresses of the code a signal interrupted, for the crash report.
// Runs inside a signal handler: libunwind's local unwinder takes its memory
// from its own pools and none of our code allocates or locks.
#include "MonoShim.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

int mono_kavex_backtrace_from_context(void* context, void** frames, int capacity)
{
    if (!context || !frames || capacity <= 0)
        return 0;
    // On x86_64 libunwind's context is the ucontext_t the handler received;
    // the signal-frame flag makes the first frame the interrupted
    // instruction itself rather than a return address.
    unw_cursor_t cursor;
    if (unw_init_local2(&cursor, static_cast<unw_context_t*>(context), UNW_INIT_SIGNAL_FRAME) < 0)
        return 0;
    int count = 0;
    do
    {
        unw_word_t ip = 0;
        if (unw_get_reg(&cursor, UNW_REG_IP, &ip) < 0 || ip == 0)
            break;
        frames[count++] = reinterpret_cast<void*>(ip);
    } while (count < capacity && unw_step(&cursor) > 0);
    return count;
}
