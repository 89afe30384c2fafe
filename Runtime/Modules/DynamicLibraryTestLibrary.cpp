// A shared library for the dynamic-library tests: two plain C symbols and
// nothing that would pin it in memory, so that closing it unloads it.

#define KAVEX_TEST_LIBRARY_EXPORT extern "C" __attribute__((visibility("default")))

KAVEX_TEST_LIBRARY_EXPORT int KavexDynamicLibraryTestAnswer()
{
    return 42;
}

extern "C"
{
    __attribute__((visibility("default"))) int KavexDynamicLibraryTestValue = 7;
}
