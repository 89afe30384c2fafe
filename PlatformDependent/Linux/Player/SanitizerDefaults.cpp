// Defaults of the sanitizer builds, compiled into the player so that a run
// from the command line (as users and the tests start it) needs no
// environment of its own.
#if defined(__SANITIZE_ADDRESS__)
extern "C"
{
    // The script runtime keeps its type and image tables until the process
    // ends and frees some of them only through its own collector, which the leak
    // checker cannot see into: what the runtime library allocated is its own
    // business. Leaks in engine code are still reported.
    __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
    {
        return "leak:libmonoboehm-2.0.so\n";
    }
}
#endif
