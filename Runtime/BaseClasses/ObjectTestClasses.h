#pragma once

// Small object classes of the object-model tests, registered with the
// engine's registry like any class, and a fixture that destroys what a test
// made so the leak check stays quiet.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

// Persistent type IDs of the test classes: far above the engine's.
enum
{
    kObjectTestBaseID = 990001,
    kObjectTestDerivedID = 990002,
    kObjectTestSiblingID = 990003,
    kObjectTestAbstractID = 990004,
    kObjectTestNamedID = 990005
};

// Carried by ObjectTestSibling alone (argument 7).
struct ObjectTestMarkerAttribute
{
    int value;
};

class ObjectTestBase : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(ObjectTestBase, EditorExtension);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    ObjectTestBase(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    void Reset() override
    {
        value = 0;
        ++resetCount;
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { lastAwakeMode = mode; }
    void AwakeFromLoadThreaded() override { ++threadedAwakeCount; }
    void MainThreadCleanup() override;

    int value = 0;
    int resetCount = 0;
    int threadedAwakeCount = 0;
    AwakeFromLoadMode lastAwakeMode = kDefaultAwakeFromLoadInvalid;
    // Told the instance ID each object of this class has during its cleanup.
    static void (*s_CleanupObserver)(Object& object);

protected:
    ~ObjectTestBase() override {}
};

class ObjectTestDerived : public ObjectTestBase
{
    KAVEX_DECLARE_OBJECT(ObjectTestDerived, ObjectTestBase);

public:
    ObjectTestDerived(MemLabelId label, ObjectCreationMode mode) : ObjectTestBase(label, mode) {}

protected:
    ~ObjectTestDerived() override {}
};

class ObjectTestSibling : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(ObjectTestSibling, EditorExtension);

public:
    ObjectTestSibling(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

protected:
    ~ObjectTestSibling() override {}
};

class ObjectTestAbstract : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(ObjectTestAbstract, EditorExtension);

public:
    ObjectTestAbstract(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

protected:
    ~ObjectTestAbstract() override {}
};

class ObjectTestNamed : public NamedObject
{
    KAVEX_DECLARE_OBJECT(ObjectTestNamed, NamedObject);

public:
    ObjectTestNamed(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

protected:
    ~ObjectTestNamed() override {}
};

// Destroys, at the end of a test, every object it made through it that is
// still alive.
struct ObjectTestFixture
{
    dynamic_array<int> made{kMemTest};

    ~ObjectTestFixture()
    {
        for (int id : made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
    }

    template<class T>
    T* Make(int instanceID = 0, ObjectCreationMode mode = kObjectCreationDefault)
    {
        T* object = Object::Produce<T>(instanceID, kMemBaseObject, mode);
        if (object != nullptr)
        {
            object->Reset();
            made.push_back(object->GetInstanceID());
        }
        return object;
    }
    // An object that is not registered yet: destroyed by the test itself.
    Object* Track(Object* object)
    {
        if (object != nullptr)
            made.push_back(object->GetInstanceID());
        return object;
    }
};
