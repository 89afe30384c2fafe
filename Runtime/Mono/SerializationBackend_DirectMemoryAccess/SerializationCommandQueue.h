#pragma once

#include <cstdint>

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingFieldModel.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The command queues of script object serialization. For each script class
// and kind of transfer a flat queue holds one command per serialized field
// (plus the serialization callbacks and the flattened commands of nested
// objects); a command is a handler taken from the transfer kind's traits and
// its arguments. Running a queue calls the handlers in order against one
// transfer; handlers of nested objects and collections take the commands of
// the nested class from the running cursor themselves.
//
// Addresses into managed memory follow the runtime's layout
// (kMonoObjectHeaderSize, kMonoArrayDataOffset in MonoTypes.h): a field's
// offset counts the object header, also inside a value type, so a field of a
// value stored inline at `valueOffset` of its container lies at
//   container + valueOffset + fieldOffset - header.

// One byte naming a kind of transfer; the traits cache is indexed by it.
typedef uint8_t TransferType;
enum : TransferType
{
    kTransferTypeStreamedBinaryRead = 1,
    kTransferTypeStreamedBinaryReadSwapped = 2,
    kTransferTypeStreamedBinaryWrite = 3,
    kTransferTypeSafeBinaryRead = 5,
    kTransferTypeGenerateTypeTree = 6,
    kTransferTypeRemapPPtr = 7,
    kTransferTypeJSONWrite = 8,
    kTransferTypeJSONRead = 9
};

// Command meta flags the groups and the builder add.
enum : uint32_t
{
    kBoolMetaFlag = 0x100,
    kCharMetaFlag = 0x2000000,
    kFixedBufferMetaFlag = 0x8000000
};

// Instruction flag: the serialization callbacks are not called.
enum : uint32_t
{
    kNoSerializationCallbacksInstructionFlag = 0x80
};

// The key of a queue in a class's cache: the transfer kind and the mark that
// limits the queue to fields that can reach engine-object references.
struct TransferRequestSignature
{
    TransferType transferType = 0;
    bool onlyObjectReferences = false;

    TransferRequestSignature() = default;
    explicit TransferRequestSignature(TransferType type, bool references = false)
        : transferType(type), onlyObjectReferences(references)
    {
    }
    bool operator==(const TransferRequestSignature& other) const
    {
        return transferType == other.transferType && onlyObjectReferences == other.onlyObjectReferences;
    }

    // The signature a transfer class asks for (specialised per class).
    template<class TransferFunction>
    static TransferRequestSignature For(uint32_t instructionFlags = 0);
};

struct SerializationCommandArguments;
struct RuntimeSerializationCommandInfo;
typedef void (*SerializationCommandFunction)(const SerializationCommandArguments& arguments,
                                             RuntimeSerializationCommandInfo& info);

// The description of one field, fixed when the queue is built. Members a
// kind of command does not use are left as they are here.
struct StaticTransferFieldInfo
{
    ScriptingFieldPtr field = nullptr;
    const char* name = "";
    const char* typeName = "";
    ScriptingClassPtr fieldClass = nullptr;
    int32_t fieldType = 0;
    int32_t offset = 0; // counts the object header
    uint32_t metaFlags = 0;
    ScriptingClassPtr elementClass = nullptr; // collections: the element class; else fieldClass
    int32_t elementType = 0;
    const char* elementTypeName = "";                               // collections of nested objects
    SerializationCommandFunction elementTransferFunction = nullptr; // collections
    int32_t nestedCommandCount = 0;                                 // nested objects
    bool isValueType = false;
};

struct SerializationCommandArguments
{
    StaticTransferFieldInfo staticInfo;
    ScriptingMethodPtr method; // callback commands only
    bool beforeSerialize = false;
    bool afterDeserialize = false;
    // The first command of a run of plain number fields transferred as one
    // block (FusePlainFieldRuns): the run's bytes; 0 otherwise.
    int32_t plainRunBytes = 0;
};

struct SerializationCommand
{
    SerializationCommandFunction transferFunction = nullptr;
    SerializationCommandArguments arguments;
};

typedef dynamic_array<SerializationCommand> SerializationCommandArray;

// A view of a contiguous slice of commands while it runs.
struct SerializationCommandCursor
{
    const SerializationCommand* first = nullptr;
    const SerializationCommand* next = nullptr;
    const SerializationCommand* end = nullptr;
    int32_t remaining = 0; // from next to end
    int32_t count = 0;

    SerializationCommandCursor() = default;
    SerializationCommandCursor(const SerializationCommand* begin, const SerializationCommand* stop)
        : first(begin), next(begin), end(stop), remaining(static_cast<int32_t>(stop - begin)),
          count(static_cast<int32_t>(stop - begin))
    {
    }
    explicit SerializationCommandCursor(const SerializationCommandArray& commands)
        : SerializationCommandCursor(commands.data(), commands.data() + commands.size())
    {
    }
    void Advance(int n)
    {
        next += n;
        remaining = static_cast<int32_t>(end - next);
    }
    void Restart()
    {
        next = first;
        remaining = count;
    }
    // The next `n` commands as a cursor of their own; this one moves past
    // them. A count beyond the slice is cut to it.
    SerializationCommandCursor TakeNested(int n)
    {
        if (n > remaining)
            n = remaining;
        if (n < 0)
            n = 0;
        SerializationCommandCursor nested(next, next + n);
        Advance(n);
        return nested;
    }
};

// The object a command works on: an object of its own, or a value stored
// inline inside another object or array.
struct GeneralMonoObject
{
    bool isObject = true;
    ScriptingObjectPtr object = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t valueOffset = -1; // from the container's start; -1 for an object

    GeneralMonoObject() = default;
    GeneralMonoObject(bool isObject_, ScriptingObjectPtr object_, ScriptingClassPtr klass_, int32_t valueOffset_)
        : isObject(isObject_), object(object_), klass(klass_), valueOffset(valueOffset_)
    {
    }

    // The address of the field at `offset` (which counts the object header).
    void* FieldAddress(int offset) const
    {
        char* base = reinterpret_cast<char*>(object);
        if (isObject)
            return base + offset;
        return base + valueOffset + offset - static_cast<int>(kMonoObjectHeaderSize);
    }
    // What a method is called on: the object, or the value's data.
    void* MethodTarget() const
    {
        return isObject ? static_cast<void*>(object) : reinterpret_cast<char*>(object) + valueOffset;
    }
};

// A managed array and its length; for a List the length is its count.
// Length -1: no array (the field held null or there was no object).
struct ArrayInfo
{
    ScriptingArrayPtr array = nullptr;
    int32_t length = -1;
};

// The run-time side of a command: the second argument of every handler.
struct RuntimeSerializationCommandInfo
{
    GeneralMonoObject instance;
    SerializationCommandCursor* commands = nullptr;
    void* transfer = nullptr;
    ArrayInfo* arrayInfo = nullptr; // set while an element handler runs

    template<class TransferFunction>
    TransferFunction& GetTransfer() const
    {
        return *static_cast<TransferFunction*>(transfer);
    }
};

// Runs the commands of `cursor` from its `next` on with `instance` against
// `transfer`: each command's handler is called after the cursor has moved
// past it.
void RunSerializationCommands(const GeneralMonoObject& instance, SerializationCommandCursor& cursor, void* transfer);

// A nested object on its way through a transfer: its commands and where it
// is.
struct ManagedObjectTransferer
{
    SerializationCommandCursor* commands = nullptr;
    GeneralMonoObject instance;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        commands->Restart();
        RunSerializationCommands(instance, *commands, &transfer);
    }
};

// An array of nested objects: the array, its element class and the commands
// of one element, run again for each element.
struct ArrayOfManagedObjectsTransferer
{
    ArrayInfo* arrayInfo = nullptr;
    ScriptingClassPtr elementClass = nullptr;
    SerializationCommandCursor* commands = nullptr;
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

// What one transfer kind does with fields of one managed class.
struct SerializationCommandGroup
{
    ScriptingClassPtr klass = nullptr; // null: matches no field
    SerializationCommandFunction transferFunction = nullptr;
    SerializationCommandFunction arrayTransferFunction = nullptr;
    SerializationCommandFunction fixedBufferTransferFunction = nullptr;
    uint32_t metaFlags = 0;
    bool canHoldObjectReferences = false;
};

// The field handlers of one kind of transfer.
struct TransferFunctionScriptingTraits
{
    dynamic_array<SerializationCommandGroup> groups{kMemSerialization};
    SerializationCommandFunction invokeMethod = nullptr;
    SerializationCommandFunction linearCollection = nullptr;
    SerializationCommandGroup managedObjectGroup;
    SerializationCommandGroup engineObjectGroup;
    // Transfers whose stored form of a number is its bytes in memory (native
    // order reading and writing) set both: the size of the number a handler
    // transfers with no alignment after it (0 for every other handler), and
    // the handler of a run of such fields that lie next to each other in the
    // object, which transfers the run as one block. Null elsewhere.
    int (*plainValueSize)(SerializationCommandFunction function) = nullptr;
    SerializationCommandFunction plainRun = nullptr;
};

// Gives each run of two or more consecutive commands of plain number fields
// that lie next to each other in memory, within one object's slice of the
// queue, to the traits' run handler: the run's first command transfers the
// whole run and passes over the others (its nestedCommandCount), which stay
// in the queue as they were. Bytes stored and read are the same as field by
// field; only the number of handler calls changes. Nothing happens for
// traits without a run handler.
void FusePlainFieldRuns(const TransferFunctionScriptingTraits& traits, SerializationCommandArray& commands);

// Empties the traits and fills them with the transfer's groups and handlers.
template<class TransferFunction>
void InitializeTransferFunctionScriptingTraitsFor(TransferFunctionScriptingTraits& traits);

// A handler without effect.
void DoNothing(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info);

// --- The traits cache --------------------------------------------------------

// Stores `traits` at the index of its transfer type, growing the cache with
// null entries; an earlier pointer there is replaced, not freed.
void AddTransferFunctionScriptingTraitsToCache(const TransferType& transferType,
                                               const TransferFunctionScriptingTraits* traits);
// Frees every registered traits object (groups first) and empties the cache.
void ClearTransferFunctionScriptingTraitsCache();
// Creates and registers the traits of types 1, 2, 3, 6, 7, 5 and the
// reporting of nested objects (10).
void AddCommonTransferFunctionsToScriptingTraitsCache();
// Empties the cache and fills it as the scripting manager leaves it once the
// assemblies are loaded: the common traits, then those every module adds
// (GlobalCallbacks' addTransferFunctionScriptingTraits).
void RebuildTransferFunctionScriptingTraitsCache();
// The traits of a transfer type; null when none is registered.
const TransferFunctionScriptingTraits* GetScriptingTraitsForTransferType(const TransferType& transferType);

template<class TransferFunction>
bool ShouldWarnOnSlowSerializationPath();

// --- Building queues ---------------------------------------------------------

struct BuildSerializationCommandQueueArgs
{
    ScriptingClassPtr klass = nullptr;
    const CoreScriptingClasses* coreClasses = nullptr;
    int32_t depth = 0;
    TransferRequestSignature signature;
    const TransferFunctionScriptingTraits* traits = nullptr;
};

struct SerializationCommandQueueBuilder
{
    SerializationCommandArray commands{kMemDynamicArray};
    bool depthErrorReported = false;
};

// One field under consideration while a queue is built.
struct TransferField_Info
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr fieldClass = nullptr;
    ScriptingTypePtr fieldTypeHandle = nullptr;
    int32_t fieldType = 0;
    int32_t attributes = 0;
    const char* name = "";
    TransferRequestSignature signature;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const CoreScriptingClasses* coreClasses = nullptr;
    const TransferField_Info* parent = nullptr;
};

struct TransferArrayField_Info : TransferField_Info
{
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementType = 0;
};

// Renames of fields are a concern of type-tree-checked reading; queue
// building hands the pointer on without using it.
struct AllowNameConversions;

// The serialization depth below which class, array and List fields are
// still serialized.
enum
{
    kMaxSerializationDepth = 7
};

// Appends the commands of `args.klass` (its parents' fields first) to
// `builder`: nested serializable objects are flattened right after their
// field's command, callback commands bracket the fields of every class that
// implements ISerializationCallbackReceiver (not for a parent walk).
void BuildSerializationCommandQueueFor(const BuildSerializationCommandQueueArgs& args,
                                       SerializationCommandQueueBuilder& builder, AllowNameConversions*& renames,
                                       bool isParentWalk, const TransferField_Info* parent);
bool ShouldTransferField(SerializationCommandQueueBuilder& builder, ScriptingClassPtr klass, int depth,
                         TransferField_Info& info, const CoreScriptingClasses& coreClasses);
const SerializationCommandGroup* SerializationCommandGroupFor(const TransferFunctionScriptingTraits& traits,
                                                              ScriptingClassPtr klass, ScriptingFieldPtr field,
                                                              const CoreScriptingClasses& coreClasses);
bool CanTransferTypeAsNestedObject(ScriptingClassPtr klass);

// --- Per-class caches --------------------------------------------------------

class MonoScriptCache;

struct CachedSerializationSlot
{
    TransferRequestSignature signature;
    SerializationCommandArray commands{kMemDynamicArray};
};

// The queues of one script class, by transfer signature. Slots are filled
// in order and never removed.
struct CachedSerializationData
{
    enum
    {
        kSlotCount = 9
    };
    int32_t count = 0;
    CachedSerializationSlot slots[kSlotCount];
};

// Frees the data (allocated under kMemMono) and its queues; null is ignored.
void DeleteCachedSerializationData(CachedSerializationData* data);

typedef void (*SerializationCacheBuilderFn)(ScriptingClassPtr klass, CachedSerializationData& data,
                                            bool& depthReported);
void RegisterSerializationCacheBuilder(SerializationCacheBuilderFn fn);
void UnregisterSerializationCacheBuilder(SerializationCacheBuilderFn fn);

// A new data object with the prebuilt queues (1, 3, 6, 7 references only,
// 5) and those of every registered builder.
CachedSerializationData* BuildSerializationCacheFor(ScriptingClassPtr klass, bool& depthReported);
// Builds the class's queue for `signature` and stores it in the next free
// slot; a tenth queue is refused with an error. The form without traits
// takes those registered for the signature's type.
void WriteQueueForTransferSignatureIntoCache(const TransferFunctionScriptingTraits& traits,
                                             const TransferRequestSignature& signature, ScriptingClassPtr klass,
                                             CachedSerializationData& data, bool& depthReported);
void WriteQueueForTransferSignatureIntoCache(const TransferRequestSignature& signature, ScriptingClassPtr klass,
                                             CachedSerializationData& data, bool& depthReported);
// The queue cached for the signature, building the class's data on first
// use (installed with one compare-and-swap); null for no script cache or no
// matching slot.
const SerializationCommandArray* FindCommandsInCache(const MonoScriptCache* scriptCache,
                                                     const TransferRequestSignature& signature, bool& depthReported);

// Runs the queue of `klass` for `signature` on `object`: the cached one, or
// one built for this call when the script cache has none.
void RunScriptingObjectQueue(void* transfer, const TransferRequestSignature& signature, ScriptingObjectPtr object,
                             ScriptingClassPtr klass, const MonoScriptCache* scriptCache);

// --- Field adaptors ----------------------------------------------------------

// An array or List field of one instance.
class LinearCollectionField
{
public:
    // For a List field holding null in an instance with an object, creates
    // a List (constructor run, exception logged), stored by SetArray.
    LinearCollectionField(const GeneralMonoObject& owner, const StaticTransferFieldInfo& field);

    bool IsValid() const { return m_ArrayFieldAddress != nullptr || m_ElementClass != nullptr; }
    // The array and its length (a List's backing array and count); length
    // -1 without an array.
    ArrayInfo GetArray() const;
    // Stores the array into the field; for a List into its backing field,
    // with the length as its count, and the List into the owner's field.
    void SetArray(const ArrayInfo& info);
    ScriptingClassPtr GetElementClass() const { return m_ElementClass; }
    // Stores a List made for a null field into it, leaving the List as is
    // (the JSON writer completes the graph this way).
    void StoreList();

private:
    void* m_ArrayFieldAddress = nullptr; // the owner's field
    ScriptingObjectPtr m_List = nullptr;
    ScriptingClassPtr m_ElementClass = nullptr;
};

// The object held by a class-typed field; a null field gets a new object of
// the declared class (constructor run, exception logged), stored into the
// field when `store` is set. No object in the container: {true, null, null, -1}.
GeneralMonoObject GetOrCreateObjectStoredInField(const StaticTransferFieldInfo& field,
                                                 const GeneralMonoObject& container, bool store);
