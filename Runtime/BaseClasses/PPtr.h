#pragma once

#include <cstdio>
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/Format.h"

// Reports a reference whose target is not of the class it names.
void ReportPPtrTypeMismatch(int instanceID, const Object& object, const Kavex::Type* expected);

// Resolves an ID the way every reference does: the live object, else the
// persistent manager loads a positive ID. An object that is not of the
// expected type gives null and an error.
Object* ResolvePPtrInstanceID(int instanceID, const Kavex::Type* expected);

// A reference to an object of class T (or a class derived from it) by
// instance ID; 0 is the null reference. Stored as "m_FileID" (int32) and
// "m_PathID" (int64), 12 bytes written field by field: with
// kTransferFromSerializedFile as the file-local identifier, otherwise as the
// instance ID and 0.
template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
    template<class U, class = std::enable_if_t<std::is_base_of<T, U>::value>>
    PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID())
    {
    }
    PPtr& operator=(const T* object)
    {
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
        return *this;
    }
    PPtr& operator=(int instanceID)
    {
        m_InstanceID = instanceID;
        return *this;
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    T* Resolve() const { return static_cast<T*>(ResolvePPtrInstanceID(m_InstanceID, TypeOf<T>())); }
    operator T*() const { return Resolve(); }
    T* operator->() const
    {
        T* object = Resolve();
        Assert(object != nullptr);
        return object;
    }
    T& operator*() const
    {
        T* object = Resolve();
        Assert(object != nullptr);
        return *object;
    }

    static const char* GetTypeString()
    {
        static char name[128];
        static const int length = snprintf(name, sizeof(name), "PPtr<%s>", T::GetClassStringStatic());
        (void)length;
        return name;
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    int m_InstanceID;
};

template<class T, class U>
bool operator==(const PPtr<T>& a, const PPtr<U>& b)
{
    return a.GetInstanceID() == b.GetInstanceID();
}
template<class T, class U>
bool operator!=(const PPtr<T>& a, const PPtr<U>& b)
{
    return a.GetInstanceID() != b.GetInstanceID();
}
template<class T, class U>
bool operator<(const PPtr<T>& a, const PPtr<U>& b)
{
    return a.GetInstanceID() < b.GetInstanceID();
}

template<class T>
template<class TransferFunction>
void PPtr<T>::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.RemapInstanceID(m_InstanceID);
    }
    else if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        transfer.Transfer(fileID, "m_FileID", kMetaHidden);
        transfer.Transfer(pathID, "m_PathID", kMetaHidden);
    }
    else if (transfer.NeedsInstanceIDRemapping())
    {
        LocalSerializedObjectIdentifier identifier;
        if (transfer.IsWriting())
            InstanceIDToLocalSerializedObjectIdentifier(m_InstanceID, identifier);
        int32_t fileID = identifier.localSerializedFileIndex;
        int64_t pathID = identifier.localIdentifierInFile;
        transfer.Transfer(fileID, "m_FileID", kMetaHidden);
        transfer.Transfer(pathID, "m_PathID", kMetaHidden);
        if (transfer.IsReading())
        {
            identifier.localSerializedFileIndex = fileID;
            identifier.localIdentifierInFile = pathID;
            int instanceID = 0;
            LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
            m_InstanceID = instanceID;
        }
    }
    else
    {
        int32_t fileID = m_InstanceID;
        int64_t pathID = 0;
        transfer.Transfer(fileID, "m_FileID", kMetaHidden);
        transfer.Transfer(pathID, "m_PathID", kMetaHidden);
        if (transfer.IsReading())
            m_InstanceID = fileID;
    }
}

// The object as T*, or null when it is null or not a T: one subtraction
// and one unsigned comparison on the cached type index.
template<class T>
T dynamic_pptr_cast(Object* object)
{
    typedef std::remove_pointer_t<T> Target;
    return object != nullptr && object->Is<std::remove_const_t<Target>>() ? static_cast<T>(object) : nullptr;
}
template<class T>
T dynamic_pptr_cast(const Object* object)
{
    typedef std::remove_pointer_t<T> Target;
    return object != nullptr && object->Is<std::remove_const_t<Target>>() ? static_cast<T>(object) : nullptr;
}
template<class T, class U>
T dynamic_pptr_cast(const PPtr<U>& reference)
{
    return dynamic_pptr_cast<T>(static_cast<Object*>(reference.Resolve()));
}
