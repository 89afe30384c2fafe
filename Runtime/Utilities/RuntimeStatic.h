#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

// Holds one process-wide object that must not be built by a static
// constructor: it is created by the ordered initialisation and destroyed by
// the ordered clean-up. With kPassLabel the object's constructor receives the
// holder's label.
template<typename T, bool kPassLabel = false>
class RuntimeStatic
{
public:
    enum
    {
        kNameLength = 32
    };

    explicit RuntimeStatic(const MemLabelId& label, size_t alignment = alignof(T), const char* areaName = nullptr,
                           const char* objectName = nullptr, int order = 0)
        : m_Pointer(nullptr), m_Label(label), m_Alignment(static_cast<uint32_t>(alignment))
    {
        CopyName(m_AreaName, areaName);
        CopyName(m_ObjectName, objectName);
        RegisterRuntimeInitializeAndCleanup::Register(StaticInitialize, StaticDestroy, order, this);
    }

    RuntimeStatic(const RuntimeStatic&) = delete;
    RuntimeStatic& operator=(const RuntimeStatic&) = delete;

    static void StaticInitialize(void* holder)
    {
        RuntimeStatic* self = static_cast<RuntimeStatic*>(holder);
        if (self->m_Pointer == nullptr)
            self->Initialize();
    }

    static void StaticDestroy(void* holder) { static_cast<RuntimeStatic*>(holder)->Destroy(); }

    void Initialize()
    {
        void* block = malloc_internal(sizeof(T), m_Alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
        m_Label.rootReference = m_AreaName[0] != '\0'
                                    ? assign_allocation_root(block, sizeof(T), m_Label, m_AreaName, m_ObjectName)
                                    : kNoRoot;
        const bool pushed = push_allocation_root(m_Label, false);
        T* object;
        if constexpr (kPassLabel)
            object = new (block) T(m_Label);
        else
            object = new (block) T();
        m_Pointer = object;
        if (pushed)
            pop_allocation_root();
    }

    // For owners that tear the object down before the ordered clean-up.
    void Destroy()
    {
        if (m_Pointer != nullptr)
            m_Pointer->~T();
        free_alloc_internal(m_Pointer, m_Label);
        m_Pointer = nullptr;
    }

    // Null before the ordered initialisation and after the clean-up; only
    // GetPointer and IsNull may be asked then.
    T* operator->() const
    {
        AssertMsg(m_Pointer != nullptr, "a runtime static used outside its initialised life");
        return m_Pointer;
    }
    T& operator*() const
    {
        AssertMsg(m_Pointer != nullptr, "a runtime static used outside its initialised life");
        return *m_Pointer;
    }
    T* GetPointer() const { return m_Pointer; }
    bool IsNull() const { return m_Pointer == nullptr; }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }
    size_t GetAlignment() const { return m_Alignment; }
    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

private:
    static void CopyName(char (&destination)[kNameLength], const char* source)
    {
        memset(destination, 0, kNameLength);
        if (source != nullptr)
            memcpy(destination, source, strnlen(source, kNameLength - 1));
    }

    T* m_Pointer;
    MemLabelId m_Label;
    uint32_t m_Alignment;
    char m_AreaName[kNameLength];
    char m_ObjectName[kNameLength];
};
