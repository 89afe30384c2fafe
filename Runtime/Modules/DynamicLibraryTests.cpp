#include "Runtime/Modules/DynamicLibrary.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"

// The library the build makes beside the tests (see CMakeLists.txt).
#ifndef KAVEX_DYNAMIC_LIBRARY_TEST_PATH
#error "the test library's path comes from the build"
#endif

namespace
{
const char* const kDynamicLibraryTestPath = KAVEX_DYNAMIC_LIBRARY_TEST_PATH;
const char* const kDynamicLibraryMissingPath = "/nonexistent/libKavexNoSuchLibrary.so";

// Every test starts and ends with the test library closed and uncached.
class DynamicLibraryFixture
{
public:
    DynamicLibraryFixture() { UnloadDynamicLibrary(core::string(kDynamicLibraryTestPath)); }
    ~DynamicLibraryFixture() { UnloadDynamicLibrary(core::string(kDynamicLibraryTestPath)); }

    // Whether the process still has the library mapped, asked of the
    // loader directly (the reference it takes is given back at once).
    static bool IsMapped()
    {
        void* handle = dynamiclibrary::OpenIfLoaded(kDynamicLibraryTestPath);
        dynamiclibrary::Close(handle);
        return handle != nullptr;
    }
};
} // namespace

UNIT_TEST_SUITE(DynamicLibrary)
{
    TEST_FIXTURE(DynamicLibraryFixture, LoadTwice_GivesOneHandle_AndOneUnloadClosesIt)
    {
        const core::string path(kDynamicLibraryTestPath);
        void* first = LoadDynamicLibrary(path);
        CHECK(first != nullptr);
        CHECK(LoadDynamicLibrary(path) == first);
        CHECK(GetLoadedLibrary(path) == first);
        CHECK(IsMapped());

        // Opened once, so one close drops the loader's last reference.
        UnloadDynamicLibrary(first);
        CHECK(!IsMapped());
        CHECK(GetLoadedLibrary(path) == nullptr);
    }

    TEST_FIXTURE(DynamicLibraryFixture, GetLoadedLibrary_NeverLoads_ButAdoptsALibraryTheProcessHasOpen)
    {
        const core::string path(kDynamicLibraryTestPath);
        CHECK(GetLoadedLibrary(path) == nullptr);
        CHECK(!IsMapped());

        core::string error;
        void* opened = dynamiclibrary::Open(kDynamicLibraryTestPath, &error);
        CHECK(opened != nullptr);
        void* adopted = GetLoadedLibrary(path);
        CHECK(adopted == opened);
        CHECK(LoadDynamicLibrary(path) == adopted);

        // The cache holds its own reference: both closes are needed.
        UnloadDynamicLibrary(path);
        CHECK(IsMapped());
        dynamiclibrary::Close(opened);
        CHECK(!IsMapped());
    }

    TEST_FIXTURE(DynamicLibraryFixture, MissingLibrary_GivesNullSilently_AndIsNotCached)
    {
        CHECK(LoadDynamicLibrary(core::string(kDynamicLibraryMissingPath)) == nullptr);
        CHECK(LoadAndLookupSymbol(kDynamicLibraryMissingPath, "KavexDynamicLibraryTestAnswer") == nullptr);
        CHECK(GetLoadedLibrary(core::string(kDynamicLibraryMissingPath)) == nullptr);

        core::string error;
        CHECK(dynamiclibrary::Open(kDynamicLibraryMissingPath, &error) == nullptr);
        CHECK(error.find("libKavexNoSuchLibrary") != core::string::npos);
    }

    TEST_FIXTURE(DynamicLibraryFixture, LookupSymbol_FindsFunctionsAndData)
    {
        typedef int (*AnswerFunction)();
        const AnswerFunction answer = reinterpret_cast<AnswerFunction>(
            LoadAndLookupSymbol(kDynamicLibraryTestPath, "KavexDynamicLibraryTestAnswer"));
        CHECK(answer != nullptr && answer() == 42);
        const int* value = static_cast<const int*>(
            LookupSymbol(LoadDynamicLibrary(core::string(kDynamicLibraryTestPath)), "KavexDynamicLibraryTestValue"));
        CHECK(value != nullptr && *value == 7);
    }

    TEST_FIXTURE(DynamicLibraryFixture, MissingSymbol_LogsItsName_AndGivesNull)
    {
        void* handle = LoadDynamicLibrary(core::string(kDynamicLibraryTestPath));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not load symbol KavexNoSuchSymbol : ");
        CHECK(LookupSymbol(handle, "KavexNoSuchSymbol") == nullptr);
    }

    TEST_FIXTURE(DynamicLibraryFixture, LoadAndLookupSymbols_StopsAtTheFirstMissingSymbol)
    {
        void* untouched = reinterpret_cast<void*>(0x1);
        void* first = nullptr;
        void* second = untouched;
        void* third = untouched;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not load symbol KavexNoSuchSymbol");
        CHECK(!LoadAndLookupSymbols(kDynamicLibraryTestPath, "KavexDynamicLibraryTestAnswer", &first,
                                    "KavexNoSuchSymbol", &second, "KavexDynamicLibraryTestValue", &third,
                                    static_cast<const char*>(nullptr)));
        CHECK(first != nullptr);
        CHECK(second == nullptr);
        CHECK(third == untouched);

        void* answer = nullptr;
        void* value = nullptr;
        CHECK(LoadAndLookupSymbols(kDynamicLibraryTestPath, "KavexDynamicLibraryTestAnswer", &answer,
                                   "KavexDynamicLibraryTestValue", &value, static_cast<const char*>(nullptr)));
        CHECK(answer == first && value != nullptr);
    }

    TEST_FIXTURE(DynamicLibraryFixture, Unload_OfWhatIsNotCached_DoesNothing)
    {
        void* handle = LoadDynamicLibrary(core::string(kDynamicLibraryTestPath));
        int notAHandle = 0;
        UnloadDynamicLibrary(static_cast<void*>(&notAHandle));
        UnloadDynamicLibrary(core::string(kDynamicLibraryMissingPath));
        CHECK(IsMapped());
        CHECK(GetLoadedLibrary(core::string(kDynamicLibraryTestPath)) == handle);
    }

    TEST(PlatformExtension_IsAppendedWithoutASeparator)
    {
        CHECK_EQUAL("Plugins/libfoo.so", GetPathWithPlatformSpecificDllExtension(core::string("Plugins/libfoo")));
        CHECK_EQUAL("a.b.so", GetPathWithPlatformSpecificDllExtension(core::string("a.b")));
    }
}
