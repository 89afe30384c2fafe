#include "Runtime/JSONSerialize/Objects/JSONPPtr.h"

#include "Runtime/Serialize/TypeConverters.h"

int CheckJSONReferenceType(int instanceID, const Kavex::Type* type)
{
    if (instanceID == 0 || type == nullptr)
        return instanceID;
    const Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr && !object->IsDerivedFrom(type))
        return 0;
    return instanceID;
}

namespace
{
void VisitFormerNames(const AllowNameConversions::OldNames* names, JSONRead::FormerNameVisitor visit, void* context,
                      bool& done)
{
    if (names == nullptr || done)
        return;
    for (const char* name : *names)
    {
        if (visit(name, context))
        {
            done = true;
            return;
        }
    }
}

// Former field names for the JSON reader: the reader's own table first,
// then the global one, each in its set's order.
void LookUpJSONFormerNames(const AllowNameConversions* ownTable, const char* typeName, const char* name,
                           JSONRead::FormerNameVisitor visit, void* context)
{
    bool done = false;
    VisitFormerNames(GetAllowNameConversions(ownTable, typeName, name), visit, context, done);
    VisitFormerNames(GetAllowNameConversions(GetGlobalAllowNameConversions(), typeName, name), visit, context, done);
}

struct JSONFormerNameLookupInstaller
{
    JSONFormerNameLookupInstaller() { JSONRead::SetFormerNameLookup(LookUpJSONFormerNames); }
} g_JSONFormerNameLookupInstaller;
} // namespace
