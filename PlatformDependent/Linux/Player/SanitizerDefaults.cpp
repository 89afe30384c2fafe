// Defaults of the sanitizer builds, compiled into the player so that a run
// from the command line (as users and the tests start it) needs no
// environment of its own.
#if defined(__SANITIZE_ADDRESS__)
extern "C"
{
    // The script runtime keeps its type and image tables until the process
    // ends and frees some of them only through its own collector, which the leak
    // checker cannot see into: what the runtime library allocated is its own
    // business. Leaks in engine code are still reported. The runtime's
    // messages of exceptions thrown in compiled script code (invalid IL in a
    // damaged assembly, once a frame) are formatted by the C library's
    // vasprintf with the compiled frames above it, which the fast unwinder
    // cannot walk to the runtime library: the engine never calls vasprintf
    // or asprintf, so what leaks from there is the runtime's too.
    __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
    {
        return "leak:libmonoboehm-2.0.so\n"
               "leak:__vasprintf_internal\n";
    }

    // The engine's heap serves new[] from pools that the sanitizer sees as
    // one allocation each. clang's instrumentation poisons the count that
    // precedes an array of objects with destructors, and only the
    // sanitizer's own free would clear that poison: a block reused by the
    // heap would then report an overflow at the old count's place.
    __attribute__((visibility("default"), used)) const char* __asan_default_options()
    {
        return "poison_array_cookie=0";
    }
}
#endif
