#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingTraitsTable.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"

// The command handlers of type-tree generation: each describes the nodes
// that the streamed transfers read and write for its command, with the same
// names, types, sizes and alignment points, so that the tree can guide the
// type-tree-checked reader. No field value is read; during generation the
// instance may be absent, and addresses then only decide whether a node
// gets a byte offset.

using namespace ScriptingTraitsDetail;

namespace
{
typedef GenerateTypeTreeTransfer TreeTransfer;

// The meta flags of a layer mask's bits (hidden, and 0x400000 for the
// editor's mask display).
constexpr uint32_t kLayerMaskBitsMetaFlags = 0x400001;
constexpr size_t kReferenceTypeNameSize = 128;

// 1- and 2-byte numbers are padded to 4 bytes after them in the stream.
template<class T>
constexpr bool IsPaddedNumber()
{
    return std::is_arithmetic<T>::value && sizeof(T) <= 2;
}

// The node of one value of T named `name` at `address`. A tree described
// without an instance (null `address`) has no memory to point at: a value
// of our own stands in, and no byte offset is recorded for either.
template<class T>
void DescribeValue(TreeTransfer& transfer, const char* name, void* address, uint32_t metaFlags)
{
    T standIn{};
    if (address == nullptr)
        address = &standIn;
    if constexpr (std::is_arithmetic<T>::value)
        transfer.Transfer(*static_cast<T*>(address), name, metaFlags);
    else if constexpr (std::is_same<T, ColorRGBAf>::value)
    {
        ColorRGBAf& color = *static_cast<ColorRGBAf*>(address);
        transfer.BeginTransfer(name, "ColorRGBA", address, metaFlags);
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(color.r, "r", kMetaHidden);
        transfer.Transfer(color.g, "g", kMetaHidden);
        transfer.Transfer(color.b, "b", kMetaHidden);
        transfer.Transfer(color.a, "a", kMetaHidden);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same<T, ColorRGBA32>::value)
    {
        transfer.BeginTransfer(name, "ColorRGBA", address, metaFlags);
        transfer.SetVersion(2);
        transfer.Transfer(*static_cast<uint32_t*>(address), "rgba", kMetaHidden);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same<T, BitField>::value)
    {
        transfer.BeginTransfer(name, "BitField", address, metaFlags);
        transfer.SetVersion(2);
        transfer.Transfer(static_cast<BitField*>(address)->m_Bits, "m_Bits", kLayerMaskBitsMetaFlags);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same<T, PropertyName>::value)
    {
        transfer.BeginTransfer(name, "string", address, metaFlags);
        transfer.Transfer(static_cast<PropertyName*>(address)->id, "id");
        transfer.Align();
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(*static_cast<T*>(address), name, metaFlags);
}

// An array of T: "vector" > "Array" > "size", "data"; the stream pads
// after the elements, and once more after padded small numbers.
template<class T>
void DescribeArray(TreeTransfer& transfer, const char* name, uint32_t metaFlags)
{
    T element{};
    int32_t size = 0;
    transfer.BeginTransfer(name, "vector", &element, metaFlags);
    transfer.BeginArrayTransfer("Array", "Array", size, 0);
    DescribeValue<T>(transfer, "data", &element, 0);
    transfer.EndArrayTransfer();
    transfer.Align();
    transfer.EndTransfer();
    if constexpr (IsPaddedNumber<T>())
        transfer.Align();
}

// A reference held by a script field: "PPtr<$" and the class's simple name.
void DescribeReference(TreeTransfer& transfer, const char* name, ScriptingClassPtr klass, uint32_t metaFlags)
{
    char typeName[kReferenceTypeNameSize];
    const char* className = klass != nullptr ? scripting_class_get_name(klass) : "";
    // Longer class names are cut; the buffer always ends in ">".
    snprintf(typeName, sizeof(typeName), "PPtr<$%.*s>", static_cast<int>(sizeof(typeName) - 8), className);
    PPtr<Object> reference;
    transfer.BeginTransfer(name, typeName, &reference, metaFlags);
    reference.Transfer(transfer);
    transfer.EndTransfer();
}

struct TypeTreeHandlers
{
    template<bool kArray, class T>
    static void Blittable(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TreeTransfer& transfer = info.GetTransfer<TreeTransfer>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            DescribeValue<T>(transfer, s.name,
                             info.instance.object != nullptr ? FieldAddress(arguments, info) : nullptr, s.metaFlags);
            if constexpr (IsPaddedNumber<T>())
                transfer.Align();
        }
        else
            DescribeArray<T>(transfer, s.name, s.metaFlags);
    }

    // A fixed buffer is described as an array of its element type.
    template<class T>
    static void FixedBuffer(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        DescribeArray<T>(info.GetTransfer<TreeTransfer>(), arguments.staticInfo.name, arguments.staticInfo.metaFlags);
    }

    template<bool kArray>
    static void String(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TreeTransfer& transfer = info.GetTransfer<TreeTransfer>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            core::string text(kMemString);
            transfer.Transfer(text, s.name, s.metaFlags);
        }
        else
        {
            std::vector<core::string> texts;
            transfer.Transfer(texts, s.name, s.metaFlags);
        }
    }

    // The type's own tree on a default value.
    template<bool kArray, class T>
    static void SimpleNativeClass(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TreeTransfer& transfer = info.GetTransfer<TreeTransfer>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
        {
            T value;
            transfer.Transfer(value, s.name, s.metaFlags);
        }
        else
        {
            std::vector<T> values;
            transfer.Transfer(values, s.name, s.metaFlags);
        }
    }

    template<bool kArray>
    static void EngineObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TreeTransfer& transfer = info.GetTransfer<TreeTransfer>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        if constexpr (!kArray)
            DescribeReference(transfer, s.name, s.elementClass, s.metaFlags);
        else
        {
            int32_t size = 0;
            int placeholder = 0;
            transfer.BeginTransfer(s.name, "vector", &placeholder, s.metaFlags);
            transfer.BeginArrayTransfer("Array", "Array", size, 0);
            DescribeReference(transfer, "data", s.elementClass, 0);
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
    }

    template<bool kArray>
    static void ManagedObject(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        TreeTransfer& transfer = info.GetTransfer<TreeTransfer>();
        const StaticTransferFieldInfo& s = arguments.staticInfo;
        SerializationCommandCursor nested = info.commands->TakeNested(s.nestedCommandCount);
        int placeholder = 0;
        if constexpr (!kArray)
        {
            const GeneralMonoObject instance = NestedObjectOrPlaceholder(s, info.instance);
            transfer.BeginTransfer(s.name, s.typeName, &placeholder, s.metaFlags);
            RunSerializationCommands(instance, nested, &transfer);
            transfer.EndTransfer();
        }
        else
        {
            // One element without an instance stands for all of them; the
            // outer node carries the element class's name.
            const GeneralMonoObject element(false, nullptr, s.elementClass, -1);
            const char* elementName =
                s.elementClass != nullptr ? scripting_class_get_name(s.elementClass) : "Generic Mono";
            int32_t size = 0;
            transfer.BeginTransfer(s.name, s.elementTypeName, &placeholder, s.metaFlags);
            transfer.BeginArrayTransfer("Array", "Array", size, 0);
            transfer.BeginTransfer("data", elementName, &placeholder, 0);
            RunSerializationCommands(element, nested, &transfer);
            transfer.EndTransfer();
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
    }

    // Arrays and Lists give the same subtree; nothing is written back.
    static void LinearCollection(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        LinearCollectionField collection(info.instance, arguments.staticInfo);
        ArrayInfo array = CollectionArrayOf(collection, info.instance);
        RunCollectionElements(arguments, info, array);
    }

    // No serialization callback runs while a tree is generated.
    static void Callback(const SerializationCommandArguments& arguments, RuntimeSerializationCommandInfo& info)
    {
        if (arguments.beforeSerialize || arguments.afterDeserialize)
            return;
        InvokeCallbackMethod(arguments, info);
    }
};
} // namespace

template<>
void InitializeTransferFunctionScriptingTraitsFor<GenerateTypeTreeTransfer>(TransferFunctionScriptingTraits& traits)
{
    FillScriptingTraitsTable<TypeTreeHandlers>(traits);
}
