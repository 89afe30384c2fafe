#include "Runtime/BaseClasses/PPtr.h"

void ReportPPtrTypeMismatch(int instanceID, const Object& object, const Kavex::Type* expected)
{
    const Kavex::Type* actual = object.GetType();
    DebugStringToFile(Format("The object with instance ID %d is of class %s, not %s as its reference expects",
                             instanceID, actual != nullptr ? actual->GetName() : "[unknown]", expected->GetName()),
                      0, __FILE__, __LINE__, kLogFlagError, instanceID);
}

Object* ResolvePPtrInstanceID(int instanceID, const Kavex::Type* expected)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    if (object == nullptr || object->IsDerivedFrom(expected))
        return object;
    ReportPPtrTypeMismatch(instanceID, *object, expected);
    return nullptr;
}
