#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingFieldModel.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The command queues of script object serialization. For each script class
// and kind of transfer a flat queue holds one command per serialized field
// (plus the serialization callbacks); a command is a handler taken from the
// transfer kind's traits table and its arguments. Running a queue calls the
// handlers in order against one transfer; handlers of nested objects and
// collections consume the commands of the nested class themselves.
//
// Addresses into managed memory follow the runtime's layout
// (kMonoObjectHeaderSize, kMonoArrayDataOffset in MonoTypes.h): a field's
// offset counts the object header, so a struct field of a struct stored at
// `structOffset` inside its holder lies at
//   instance + structOffset + fieldOffset - header.

// One byte naming a kind of transfer; the traits cache is indexed by it.
typedef uint8_t TransferType;
enum : TransferType
{
    kTransferTypeJSONWrite = 8,
    kTransferTypeJSONRead = 9
};

// Command meta flags the rows and the builder add.
enum : uint32_t
{
    kCharMetaFlag = 0x2000000,
    kFixedBufferMetaFlag = 0x8000000
};

// The key of a queue in a class's cache: the transfer kind and the mark
// that limits the queue to fields that can hold engine-object references.
struct TransferRequestSignature
{
    TransferType transferType = 0;
    bool referencesOnly = false;

    TransferRequestSignature() = default;
    explicit TransferRequestSignature(TransferType type, bool references = false)
        : transferType(type), referencesOnly(references)
    {
    }
    bool operator==(const TransferRequestSignature& other) const
    {
        return transferType == other.transferType && referencesOnly == other.referencesOnly;
    }
};

struct SerializationCommandArguments;
struct RuntimeSerializationCommandInfo;
typedef void (*SerializationCommandHandler)(const SerializationCommandArguments& arguments,
                                            RuntimeSerializationCommandInfo& info);

// What the array and converter functions need of a field.
struct StaticTransferFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    const char* name = "";             // the member name
    const char* typeName = "";         // the field's class name
    ScriptingClassPtr klass = nullptr; // declared class; a fixed buffer's value type
    int typeCode = 0;
    int offset = 0; // counts the object header
    uint32_t metaFlags = 0;
};

struct SerializationCommandArguments : StaticTransferFieldInfo
{
    ScriptingClassPtr valueClass = nullptr; // the field's class; the element class for collections
    int valueTypeCode = 0;
    const char* valueClassName = "";                      // collections of nested objects: the element class's name
    SerializationCommandHandler elementHandler = nullptr; // collections: the row's collection handler
    int nestedCommandCount = 0;                           // nested objects: commands of the nested class that follow
    bool isValueType = false;                             // the field's class is a struct
    ScriptingMethodPtr callbackMethod = nullptr;
    bool isBeforeCallback = false;
    bool isAfterCallback = false;
};

struct SerializationCommand
{
    SerializationCommandHandler handler = nullptr;
    SerializationCommandArguments arguments;
};

typedef std::vector<SerializationCommand> SerializationCommandQueue;

// One row of a traits table: the handlers of fields of one class.
struct SerializationCommandGroup
{
    ScriptingClassPtr klass = nullptr; // none: the row matches no field
    SerializationCommandHandler singleValue = nullptr;
    SerializationCommandHandler collection = nullptr; // called by the table's collection handler
    SerializationCommandHandler fixedBuffer = nullptr;
    uint32_t metaFlags = 0;
    bool holdsReferences = false;
};

// The field handlers of one kind of transfer.
struct TransferFunctionScriptingTraits
{
    dynamic_array<SerializationCommandGroup> rows{kMemSerialization};
    SerializationCommandHandler callbackHandler = nullptr;
    SerializationCommandHandler collectionHandler = nullptr;
    SerializationCommandGroup managedObjectGroup;
    SerializationCommandGroup engineObjectGroup;
};

// The object whose fields commands address: an object of its own, or a
// struct stored inside an object or an array.
struct GeneralMonoObject
{
    bool isObject = true;
    ScriptingObjectPtr instance = nullptr;
    ScriptingClassPtr klass = nullptr;
    int structOffset = -1; // from the holder's start, like a field offset; -1 for an object

    // The address of the field at `offset` (which counts the object header).
    void* FieldAddress(int offset) const
    {
        char* base = reinterpret_cast<char*>(instance);
        if (isObject)
            return base + offset;
        return base + structOffset + offset - static_cast<int>(kMonoObjectHeaderSize);
    }
    // What a method is called on: the object, or the struct's data.
    void* MethodTarget() const
    {
        return isObject ? static_cast<void*>(instance) : reinterpret_cast<char*>(instance) + structOffset;
    }
};

struct SerializationCommandRange
{
    const SerializationCommand* first = nullptr;
    const SerializationCommand* next = nullptr;
    const SerializationCommand* end = nullptr;
    int commandsLeft = 0; // after next

    SerializationCommandRange() = default;
    SerializationCommandRange(const SerializationCommand* begin, const SerializationCommand* stop)
        : first(begin), next(begin), end(stop), commandsLeft(static_cast<int>(stop - begin))
    {
    }
    // The next `count` commands as a range of their own; this range moves
    // past them.
    SerializationCommandRange TakeNested(int count)
    {
        SerializationCommandRange nested(next, next + count);
        next += count;
        commandsLeft = static_cast<int>(end - next);
        return nested;
    }
};

// A managed array and its count; for a List the count is its size. Count -1:
// no array yet.
struct ArrayInfo
{
    ScriptingArrayPtr array = nullptr;
    int count = -1;
};

// The run state: the second argument of every handler.
struct RuntimeSerializationCommandInfo
{
    GeneralMonoObject target;
    SerializationCommandRange range;
    void* transfer = nullptr;
    ArrayInfo* arrayInfo = nullptr; // set while a collection handler runs

    template<class TransferFunction>
    TransferFunction& GetTransfer() const
    {
        return *static_cast<TransferFunction*>(transfer);
    }
};

// Runs the commands of `range` with `target` against `transfer`: each
// command's handler is called after the range has moved past it.
void RunSerializationCommands(const GeneralMonoObject& target, const SerializationCommandRange& range, void* transfer);

// A nested object on its way through a transfer: its commands and where it
// is.
struct ManagedObjectTransferer
{
    SerializationCommandRange range;
    GeneralMonoObject object;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        RunSerializationCommands(object, range, &transfer);
    }
};

// An array of nested objects: the array, its element class and the commands
// of one element, run again for each element.
struct ArrayOfManagedObjectsTransferer
{
    ArrayInfo* arrayInfo = nullptr;
    ScriptingClassPtr elementClass = nullptr;
    SerializationCommandRange range;
};

// An engine-object reference between a managed field and a transfer.
struct MonoPPtr
{
    int instanceID = 0;
    char* typeNameBuffer = nullptr; // unused by the JSON transfers
    ScriptingClassPtr klass = nullptr;

    static const char* GetTypeString() { return "PPtr<$>"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(instanceID, "instanceID");
    }
};

// --- The traits cache --------------------------------------------------------

// Stores `traits` (allocated under kMemSerialization; the cache owns it) at
// the index of its transfer type, growing the cache with empty slots.
void AddTransferFunctionScriptingTraitsToCache(TransferType transferType, TransferFunctionScriptingTraits* traits);
// Frees every table (rows first) and empties the cache.
void ClearTransferFunctionScriptingTraitsCache();
// The built-in transfers' tables; the binary transfers of script objects
// are not built yet, so there are none to add.
void AddCommonTransferFunctionsToScriptingTraitsCache();
// The table of a transfer kind; null when none is registered.
const TransferFunctionScriptingTraits* GetScriptingTraitsForTransferType(TransferType transferType);

template<class TransferFunction>
bool ShouldWarnOnSlowSerializationPath();

// --- Building queues ---------------------------------------------------------

struct BuildSerializationCommandQueueArgs
{
    ScriptingClassPtr klass = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
    const CoreScriptingClasses* coreClasses = nullptr;
    int reserved = 0;
    TransferType transferType = 0;
    const TransferFunctionScriptingTraits* traits = nullptr;
    bool referencesOnly = false;
    // Set once the depth-limit warning was given; a builder gives it once.
    bool* depthWarningGiven = nullptr;
};

// Not used by the JSON transfers; the binary transfers convert fields with
// it.
struct SerializationConversionTable
{
};

// The serialization depth below the object at which class, array and List
// fields are refused.
enum
{
    kMaxSerializationDepth = 7
};

// Builds the flat queue of `args.klass` for one kind of transfer (see the
// header comment): base-class fields first, a nested serializable class's
// commands right after its field's command, callback commands around the
// fields of every class that implements ISerializationCallbackReceiver.
// Refuses 64-bit enums (an error) and class, array and List fields nested
// deeper than kMaxSerializationDepth (a warning, once per builder).
void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args, SerializationCommandQueue& queue,
                                       SerializationConversionTable* conversions, bool option,
                                       ScriptingFieldPtr outerField);

// --- Per-class caches --------------------------------------------------------

class MonoScriptCache;

// The queues of one script class, by transfer signature.
struct CachedSerializationData
{
    std::vector<std::pair<TransferRequestSignature, SerializationCommandQueue>> queues;
};

// Frees the data (allocated under kMemMono) and its queues; null is
// ignored. The script cache of the class owns its data and deletes it.
void DeleteCachedSerializationData(CachedSerializationData* data);

typedef void (*SerializationCacheBuilder)(ScriptingClassPtr klass, CachedSerializationData& cache,
                                          bool& depthWarningGiven);
void RegisterSerializationCacheBuilder(SerializationCacheBuilder builder);
void UnregisterSerializationCacheBuilder(SerializationCacheBuilder builder);
// Calls every registered builder, in registration order.
void BuildSerializationCacheFor(ScriptingClassPtr klass, CachedSerializationData& cache, bool& depthWarningGiven);
// Builds the class's queue with the table registered for the signature's
// transfer type and appends it under the signature.
void WriteQueueForTransferSignatureIntoCache(const TransferRequestSignature& signature, ScriptingClassPtr klass,
                                             CachedSerializationData& cache, bool& depthWarningGiven);
// The queue cached for the signature, building the cache on first use; null
// for no cache or no matching queue.
const SerializationCommandQueue* FindCommandsInCache(const MonoScriptCache* cache,
                                                     const TransferRequestSignature& signature, bool flag);

// --- Field adaptors ----------------------------------------------------------

// An array or List field of a target.
class LinearCollectionField
{
public:
    // For a null List field of a target with an instance, creates the List
    // (its constructor's exception being logged) and stores it.
    LinearCollectionField(const GeneralMonoObject& target, const StaticTransferFieldInfo& field);

    // The array and its length (a List's backing array and size); count -1
    // without an array.
    ArrayInfo GetArray() const;
    // Stores the array into the field; for a List as its backing array with
    // the count as its size.
    void SetArray(const ArrayInfo& info);
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }

private:
    void* m_FieldAddress;
    ScriptingObjectPtr m_List;
    ScriptingClassPtr m_ElementClass;
};

// The object held by a reference-type field; a null field gets a new object
// of the declared class (constructor run, exception logged), stored into the
// field when `store` is set. No instance in the target: no object.
GeneralMonoObject GetOrCreateObjectStoredInField(const StaticTransferFieldInfo& field, const GeneralMonoObject& target,
                                                 bool store);
