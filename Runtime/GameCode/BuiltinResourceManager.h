#pragma once

#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;

// The least form of the built-in resources: objects known by type and
// resource name ("Cube.fbx", "Default-Material.mat"). There is no built-in
// resource file yet, so whoever makes such an object registers it here; the
// player core's resource file replaces this. The manager refers to its
// objects by instance ID and owns none of them: a destroyed resource is
// simply not found. Main thread only.
class BuiltinResourceManager
{
public:
    BuiltinResourceManager();

    // Registers (or re-registers) the object under its exact type and name.
    void RegisterResource(const Kavex::Type* type, const char* name, Object& object);
    void UnregisterResource(const Kavex::Type* type, const char* name);

    // The live resource of exactly that type and name, or null.
    Object* GetResource(const Kavex::Type* type, const char* name) const;
    template<class T>
    T* GetResource(const char* name) const
    {
        return static_cast<T*>(GetResource(TypeOf<T>(), name));
    }

private:
    struct Entry
    {
        const Kavex::Type* type;
        core::string name;
        int instanceID;
    };
    int FindEntry(const Kavex::Type* type, const char* name) const;

    dynamic_array<Entry> m_Entries;
};

BuiltinResourceManager& GetBuiltinResourceManager();
