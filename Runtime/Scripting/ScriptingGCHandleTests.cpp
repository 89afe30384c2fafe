#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <cstring>

#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The object a handle keeps beside its number, read from its bytes.
ScriptingObjectPtr KeptObject(const ScriptingGCHandle& handle)
{
    ScriptingObjectPtr object = nullptr;
    memcpy(&object, reinterpret_cast<const char*>(&handle) + ScriptingGCHandleLayout::kObjectOffset, sizeof(object));
    return object;
}

// Counts the handles taken through the class, to show every test releases
// what it took.
struct GCHandleFixture
{
    const int liveBefore = ScriptingGCHandle::GetLiveHandleCountForTesting();
    ~GCHandleFixture() { CHECK_EQUAL(liveBefore, ScriptingGCHandle::GetLiveHandleCountForTesting()); }
};

struct CollectedHandles
{
    ScriptingGCHandle weak;
    ScriptingGCHandle strong;
    MonoClass* strongClass = nullptr;
};
} // namespace

UNIT_TEST_SUITE(ScriptingGCHandle)
{
    TEST_FIXTURE(GCHandleFixture, Acquire_NullObject_GivesNoHandle_WhateverTheWeakness)
    {
        for (ScriptingGCHandleWeakness weakness : {GCHANDLE_INVALID, GCHANDLE_WEAK, GCHANDLE_STRONG})
        {
            ScriptingGCHandle handle;
            handle.Acquire(nullptr, weakness);
            CHECK_EQUAL(ScriptingGCHandle::kNoHandle, handle.GetHandle());
            CHECK_EQUAL(weakness, handle.GetWeakness());
            CHECK(KeptObject(handle) == nullptr);
            CHECK(handle.Resolve() == nullptr);
            CHECK(!handle.HasTarget());
            CHECK(!handle.HasTargetInCurrentDomain());
            handle.ReleaseAndClear();
        }
        CHECK_EQUAL(liveBefore, ScriptingGCHandle::GetLiveHandleCountForTesting());
    }

    TEST_FIXTURE(GCHandleFixture, StrongAndWeak_ResolveToTheObject_OnlyStrongKeepsIt)
    {
        ScriptingObjectPtr object = TestScripts::NewEngineObjectWrapper();
        ScriptingGCHandle strong;
        ScriptingGCHandle weak;
        strong.AcquireStrong(object);
        weak.AcquireWeak(object);
        CHECK_EQUAL(liveBefore + 2, ScriptingGCHandle::GetLiveHandleCountForTesting());

        CHECK_EQUAL(GCHANDLE_STRONG, strong.GetWeakness());
        CHECK(KeptObject(strong) == object);
        CHECK_EQUAL(GCHANDLE_WEAK, weak.GetWeakness());
        CHECK(KeptObject(weak) == nullptr);
        for (const ScriptingGCHandle* handle : {&strong, &weak})
        {
            CHECK(handle->GetHandle() != ScriptingGCHandle::kNoHandle);
            CHECK(handle->Resolve() == object);
            CHECK(ScriptingGCHandle::ResolveBackendNativeGCHandle(handle->GetHandle()) == object);
            CHECK(handle->HasTargetInCurrentDomain());
        }
        CHECK(strong.GetHandle() != weak.GetHandle());
        strong.ReleaseAndClear();
        weak.ReleaseAndClear();
    }

    TEST_FIXTURE(GCHandleFixture, AcquireWithWeaknessZero_TakesAStrongHandle)
    {
        ScriptingObjectPtr object = TestScripts::NewEngineObjectWrapper();
        ScriptingGCHandle handle;
        handle.Acquire(object, GCHANDLE_INVALID);
        CHECK_EQUAL(GCHANDLE_INVALID, handle.GetWeakness());
        CHECK(KeptObject(handle) == object);
        // Only weakness 2 reads the kept object; this one resolves through
        // the runtime, to the same object.
        CHECK(handle.Resolve() == object);
        handle.ReleaseAndClear();
    }

    TEST_FIXTURE(GCHandleFixture, AfterACollection_AWeakTargetIsGone_AStrongOneStays)
    {
        // Made on a thread that ends, so that no stack refers to the objects
        // when the collector runs.
        CollectedHandles handles;
        TestScripts::RunOnAttachedThread(
            [](void* data)
            {
                CollectedHandles& made = *static_cast<CollectedHandles*>(data);
                made.weak.AcquireWeak(TestScripts::NewEngineObjectWrapper());
                ScriptingObjectPtr kept = TestScripts::NewEngineObjectWrapper();
                made.strong.AcquireStrong(kept);
                made.strongClass = mono_object_get_class(kept);
            },
            &handles);
        TestScripts::CollectGarbage();

        CHECK(handles.weak.Resolve() == nullptr);
        CHECK(ScriptingGCHandle::ResolveBackendNativeGCHandle(handles.weak.GetHandle()) == nullptr);
        ScriptingObjectPtr kept = handles.strong.Resolve();
        CHECK(kept != nullptr);
        CHECK(ScriptingGCHandle::ResolveBackendNativeGCHandle(handles.strong.GetHandle()) == kept);
        if (kept != nullptr)
            CHECK(mono_object_get_class(kept) == handles.strongClass);
        handles.weak.ReleaseAndClear();
        handles.strong.ReleaseAndClear();
    }

    TEST_FIXTURE(GCHandleFixture, BareHandleNumbers_RoundTrip_AndResolveThroughTheRuntime)
    {
        ScriptingObjectPtr object = TestScripts::NewEngineObjectWrapper();
        ScriptingGCHandle strong;
        strong.AcquireStrong(object);
        const ScriptingBackendNativeGCHandle number = ScriptingGCHandle::ToScriptingBackendNativeGCHandle(strong);
        CHECK_EQUAL(strong.GetHandle(), number);

        const ScriptingGCHandle bare = ScriptingGCHandle::FromScriptingBackendNativeGCHandle(number);
        CHECK_EQUAL(number, bare.GetHandle());
        CHECK_EQUAL(GCHANDLE_INVALID, bare.GetWeakness());
        CHECK(KeptObject(bare) == nullptr);
        CHECK(bare.Resolve() == object);

        const ScriptingGCHandle none =
            ScriptingGCHandle::FromScriptingBackendNativeGCHandle(ScriptingGCHandle::kNoHandle);
        CHECK(none.Resolve() == nullptr);
        CHECK(!none.HasTargetInCurrentDomain());
        strong.ReleaseAndClear();
    }

    TEST_FIXTURE(GCHandleFixture, Release_FreesButKeepsTheFields_ClearForgetsWithoutFreeing)
    {
        ScriptingObjectPtr object = TestScripts::NewEngineObjectWrapper();
        ScriptingGCHandle handle;
        handle.AcquireStrong(object);
        const ScriptingBackendNativeGCHandle number = handle.GetHandle();
        handle.Release();
        CHECK_EQUAL(liveBefore, ScriptingGCHandle::GetLiveHandleCountForTesting());
        CHECK_EQUAL(number, handle.GetHandle());
        CHECK_EQUAL(GCHANDLE_STRONG, handle.GetWeakness());
        CHECK(KeptObject(handle) == object);

        handle.Clear();
        CHECK_EQUAL(ScriptingGCHandle::kNoHandle, handle.GetHandle());
        CHECK_EQUAL(GCHANDLE_INVALID, handle.GetWeakness());
        CHECK(KeptObject(handle) == nullptr);
        CHECK_EQUAL(liveBefore, ScriptingGCHandle::GetLiveHandleCountForTesting());
    }
}
