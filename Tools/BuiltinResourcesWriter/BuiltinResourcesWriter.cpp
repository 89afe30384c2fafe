#include "Tools/BuiltinResourcesWriter/BuiltinResourcesWriter.h"

#include <map>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/BuiltinResourceManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kBuiltinResourcesFileInContents = "Resources/kavex default resources";

namespace
{
// A table of its own under a path nothing loads, so that its registration
// touches no instance ID of the player's table.
const char* const kWriterTablePath = "Library/kavex default resources (writer)";
} // namespace

bool WriteBuiltinResourcesFile(const std::string& path)
{
    BuiltinResourceManager table;
    table.InitializeResources(kWriterTablePath);

    SerializedFileWriter file(17, false);
    file.typeTreesPresent = true;
    file.userInformation = "kavex-write-builtin-resources";
    std::vector<Object*> made;
    std::map<int, int> recordOfClass; // one type record per class
    for (const BuiltinResourceManager::Resource& row : table.GetRows())
    {
        const Kavex::Type* type = row.type;
        if (type == nullptr || type->IsAbstract() || !type->IsDerivedFrom(TypeOf<NamedObject>()))
            continue;
        Object* object = Object::Produce(type, 0, kMemBaseObject, kObjectCreationDefault);
        if (object == nullptr)
            continue;
        object->Reset();
        static_cast<NamedObject*>(object)->SetName(row.name);
        auto known = recordOfClass.find(type->GetPersistentTypeID());
        const int record = known != recordOfClass.end() ? known->second : file.AddTypeOf(*object);
        recordOfClass[type->GetPersistentTypeID()] = record;
        file.AddStreamedObject(row.fileID, record, *object);
        made.push_back(object);
    }
    file.SortObjects();
    const bool written = file.WriteToFile(path);
    for (Object* object : made)
        DestroySingleObject(object);
    return written;
}

bool WriteBuiltinResourcesIntoContents(const std::string& contentsFolder)
{
    const core::string target = AppendPathName(core::string(contentsFolder.c_str()), kBuiltinResourcesFileInContents);
    CreateDirectoryRecursive(DeleteLastPathNameComponent(target));
    return WriteBuiltinResourcesFile(target.c_str());
}
