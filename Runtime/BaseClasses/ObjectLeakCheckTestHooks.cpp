// Lets the native test reporter fail a test that leaves an object alive,
// naming it "class - name".
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Utilities/Format.h"

namespace
{
int CountLiveObjectsForLeakCheck()
{
    return static_cast<int>(Object::GetLoadedObjectCount());
}

void GetLiveInstanceIDsForLeakCheck(std::vector<int>& ids)
{
    dynamic_array<int> live(kMemTempAlloc);
    Object::GetLoadedInstanceIDs(live);
    ids.assign(live.begin(), live.end());
}

core::string DescribeObjectForLeakCheck(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return core::string("[destroyed] - ");
    const Kavex::Type* type = object->GetTypeVirtualInternal();
    return Format("%s - %s", type->GetName(), object->GetName());
}

struct ObjectLeakCheckInstaller
{
    ObjectLeakCheckInstaller()
    {
        Testing::ObjectLeakCheckHooks& hooks = Testing::GetObjectLeakCheckHooks();
        hooks.countLiveObjects = CountLiveObjectsForLeakCheck;
        hooks.getLiveInstanceIDs = GetLiveInstanceIDsForLeakCheck;
        hooks.describeObject = DescribeObjectForLeakCheck;
    }
} gObjectLeakCheckInstaller;
} // namespace
