#include "Runtime/Export/UnsafeUtilityBindings.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
// The allocation root the memory profiler shows persistent native
// container memory under. Made once, on the first Malloc of any thread
// (the function-local static makes concurrent first calls wait for the one
// that makes it), and never freed.
struct NativeArrayRoot
{
    char unused;
};

const NativeArrayRoot& GetNativeArrayRoot()
{
    static const NativeArrayRoot* const s_Root = []
    {
        NativeArrayRoot* root = KAVEX_NEW_AS_ROOT(NativeArrayRoot, kMemNativeArray, "NativeArray", "")();
        pop_allocation_root();
        return root;
    }();
    return *s_Root;
}

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

const char kUnsafeUtilityFile[] = "Runtime/Export/Unsafe/UnsafeUtility.bindings";
} // namespace

void* UnsafeUtility_CUSTOM_Malloc(int size, int alignment, int allocator)
{
    const NativeArrayRoot& root = GetNativeArrayRoot();
    if (size < 0 || !IsPowerOfTwo(alignment))
    {
        ErrorString("UnsafeUtility.Malloc needs a size of 0 or more and an alignment that is a power of two.");
        return nullptr;
    }
    switch (allocator)
    {
        case kNativeAllocatorTemp:
            return malloc_internal(size, alignment, kMemTempAlloc, kAllocateOptionNone, kUnsafeUtilityFile, 32);
        case kNativeAllocatorTempJob:
            return malloc_internal(size, alignment, kMemTempJobAlloc, kAllocateOptionNone, kUnsafeUtilityFile, 34);
        case kNativeAllocatorPersistent:
            return malloc_internal(size, alignment, CreateMemLabel(kMemNativeArrayId, &root), kAllocateOptionNone,
                                   kUnsafeUtilityFile, 36);
        default:
            return nullptr;
    }
}

void UnsafeUtility_CUSTOM_Free(void* memory, int allocator)
{
    if (memory == nullptr)
        return;
    switch (allocator)
    {
        case kNativeAllocatorTemp:
            free_alloc_internal(memory, kMemTempAlloc);
            break;
        case kNativeAllocatorTempJob:
            free_alloc_internal(memory, kMemTempJobAlloc);
            break;
        case kNativeAllocatorPersistent:
            free_alloc_internal(memory, kMemNativeArray);
            break;
        default:
            break;
    }
}

void UnsafeUtility_CUSTOM_MemCpy(void* destination, void* source, int size)
{
    if (size < 0)
    {
        ErrorString("UnsafeUtility.MemCpy needs a size of 0 or more.");
        return;
    }
    // Containers copy within one buffer (removing or inserting elements),
    // so the regions may overlap.
    if (size > 0)
        memmove(destination, source, static_cast<size_t>(size));
}

int UnsafeUtility_CUSTOM_SizeOfStruct(ScriptingSystemTypeObjectPtr type)
{
    if (type == nullptr)
        Scripting::RaiseArgumentNullException("type");
    return scripting_type_object_get_blittable_struct_sizeof(type);
}

void UnsafeUtility_CUSTOM_LogError(ScriptingStringPtr message, ScriptingStringPtr fileName, int line)
{
    const core::string text = ICallString(message).ToUTF8();
    const core::string file = ICallString(fileName).ToUTF8();
    DebugStringToFile(text.c_str(), 0, file.c_str(), line,
                      static_cast<LogMessageFlags>(kLogFlagScriptingError | kLogFlagNoStackTrace));
}

void ExportUnsafeUtilityBindingsNew()
{
    RegisterScriptingInternalCall("KavexEngine.UnsafeUtility::Malloc", &UnsafeUtility_CUSTOM_Malloc);
    RegisterScriptingInternalCall("KavexEngine.UnsafeUtility::Free", &UnsafeUtility_CUSTOM_Free);
    RegisterScriptingInternalCall("KavexEngine.UnsafeUtility::MemCpy", &UnsafeUtility_CUSTOM_MemCpy);
    RegisterScriptingInternalCall("KavexEngine.UnsafeUtility::SizeOfStruct", &UnsafeUtility_CUSTOM_SizeOfStruct);
    RegisterScriptingInternalCall("KavexEngine.UnsafeUtility::LogError", &UnsafeUtility_CUSTOM_LogError);
}
