#include "Runtime/Serialize/PersistentManagerTestFiles.h"

#include <set>

#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(PersistentManagerTestObject, kPersistentManagerTestObjectID, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(PersistentManagerTestObject);

bool PersistentManagerTestObject::s_DereferenceWhileReading = false;
Object* PersistentManagerTestObject::s_DereferencedObject = nullptr;
std::vector<int> PersistentManagerTestObject::s_AwakeOrder;

void PersistentManagerTestObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ++awakeCount;
    lastAwakeMode = mode;
    registeredWhenWoken = Object::IDToPointer(GetInstanceID()) == this;
    s_AwakeOrder.push_back(GetInstanceID());
}

template<class TransferFunction>
void PersistentManagerTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(reference, "reference");
    if constexpr (TransferFunction::IsReading())
        if (s_DereferenceWhileReading)
            s_DereferencedObject = reference;
}

PersistentManagerFileFixture::~PersistentManagerFileFixture()
{
    DestroyLoadedObjects();
    for (const core::string& path : paths)
    {
        StoredTestFiles::Forget(path);
    }
}

core::string PersistentManagerFileFixture::Path(const char* name)
{
    const core::string path = Format("PersistentManagerTests/%s", name);
    paths.push_back(path);
    return path;
}

dynamic_array<uint8_t> PersistentManagerFileFixture::ObjectBytes(int value,
                                                                 const LocalSerializedObjectIdentifier& reference)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    StreamedBinaryWrite<false> writer(bytes);
    int32_t storedValue = value;
    int32_t fileID = reference.localSerializedFileIndex;
    int64_t pathID = reference.localIdentifierInFile;
    writer.Transfer(storedValue, "value");
    writer.Transfer(fileID, "m_FileID");
    writer.Transfer(pathID, "m_PathID");
    writer.CompleteWriting();
    return bytes;
}

void PersistentManagerFileFixture::AddObject(TestSerializedFile& file, int64_t localID, int value,
                                             const LocalSerializedObjectIdentifier& reference)
{
    const dynamic_array<uint8_t> bytes = ObjectBytes(value, reference);
    file.AddObject(localID, TypeOf<PersistentManagerTestObject>(), bytes.data(), bytes.size());
}

void PersistentManagerFileFixture::Store(const core::string& path, const TestSerializedFile& file)
{
    CHECK(StoredTestFiles::Store(path, file));
}

void PersistentManagerFileFixture::StoreBytes(const core::string& path, const std::vector<uint8_t>& bytes)
{
    CHECK(WriteBytesToFile(bytes.data(), static_cast<uint32_t>(bytes.size()), AbsolutePath(path)));
}

void PersistentManagerFileFixture::StoreObjects(const core::string& path, std::initializer_list<int64_t> localIDs)
{
    TestSerializedFile file;
    for (int64_t localID : localIDs)
        AddObject(file, localID, static_cast<int>(localID * 10));
    Store(path, file);
}

void PersistentManagerFileFixture::DestroyLoadedObjects()
{
    manager.IntegrateAllThreadedObjects();
    for (const core::string& path : paths)
    {
        std::set<int> live;
        manager.GetLoadedInstanceIDsAtPath(path, &live);
        for (int id : live)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
    }
}
