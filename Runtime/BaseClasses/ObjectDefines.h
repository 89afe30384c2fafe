#pragma once

#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeManager.h"

// Declarations every object class makes in its body:
//   class Mesh : public NamedObject
//   {
//       KAVEX_DECLARE_OBJECT(Mesh, NamedObject);
//       KAVEX_DECLARE_OBJECT_SERIALIZE();
//   public:
//       Mesh(MemLabelId label, ObjectCreationMode mode);
//   ...
// and in its source file
//   KAVEX_IMPLEMENT_REGISTER_CLASS(Mesh, 43, kTypeNoFlags);
//   KAVEX_IMPLEMENT_OBJECT_SERIALIZE(Mesh);   // with the transfer headers
// A class may have static InitializeClass(), PostInitializeClass() and
// CleanupClass(); registration finds them and makes them the class hooks.
#define KAVEX_DECLARE_OBJECT(ClassName, BaseName)                                     \
public:                                                                               \
    typedef BaseName Super;                                                           \
    typedef ClassName ThisType;                                                       \
    static const char* GetClassStringStatic() { return #ClassName; }                  \
    const Kavex::Type* GetTypeVirtualInternal() const override { return TypeOf<ClassName>(); } \
                                                                                      \
private:

#define KAVEX_DECLARE_OBJECT_SERIALIZE()                                        \
public:                                                                         \
    template<class TransferFunction>                                            \
    void Transfer(TransferFunction& transfer);                                  \
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override; \
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;  \
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;          \
    void VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer) override;   \
    void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;   \
    void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;             \
    void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) override;  \
                                                                                \
private:

// The class hooks found on T, or null.
namespace ClassHooks
{
template<class T, class = void>
struct Init
{
    static constexpr void (*value)() = nullptr;
};
template<class T>
struct Init<T, std::void_t<decltype(&T::InitializeClass)>>
{
    static constexpr void (*value)() = &T::InitializeClass;
};
template<class T, class = void>
struct PostInit
{
    static constexpr void (*value)() = nullptr;
};
template<class T>
struct PostInit<T, std::void_t<decltype(&T::PostInitializeClass)>>
{
    static constexpr void (*value)() = &T::PostInitializeClass;
};
template<class T, class = void>
struct Cleanup
{
    static constexpr void (*value)() = nullptr;
};
template<class T>
struct Cleanup<T, std::void_t<decltype(&T::CleanupClass)>>
{
    static constexpr void (*value)() = &T::CleanupClass;
};
} // namespace ClassHooks

// The static attribute list of class T; the general form has none. A
// class with attributes gets its own form (see TypeAttributes.h).
template<class T>
const ConstVariantRef* RegisterAttributes(unsigned long& count)
{
    count = 0;
    return nullptr;
}

// Fills the run-time parts of a class's descriptor: the factory, the
// attribute list and the class hooks. Instantiated where the class's
// registration is written, so the class's own attribute list (defined in
// its source file) is the one found.
template<class T, int kFlags>
void CompleteClassDescriptor(TypeRegistrationDesc& desc)
{
    desc.init.factory = &ProduceHelper<T, (kFlags & kTypeIsAbstract) != 0>::Produce;
    unsigned long count = 0;
    desc.init.attributes = RegisterAttributes<T>(count);
    desc.init.attributeCount = static_cast<uint32_t>(count);
    desc.initCallback = ClassHooks::Init<T>::value;
    desc.postInitCallback = ClassHooks::PostInit<T>::value;
    desc.cleanupCallback = ClassHooks::Cleanup<T>::value;
}

// Adds a class's provider (its descriptor and the function that completes
// it) to the build's list, in the order the static constructors run. The
// list is zero-initialised and takes no heap, so a registrar may run
// before any other static constructor; RegisterAllClasses reads it.
struct ClassRegistrar
{
    ClassRegistrar(TypeRegistrationDesc& desc, void (*complete)(TypeRegistrationDesc& desc));
};
// Registers every class of the build with the global registry.
void RegisterAllClasses();

#define KAVEX_TYPE_DESC_INIT(QualifiedName, NameText, NamespaceText, PersistentTypeID, Flags)              \
    {{&TypeInfoContainer<QualifiedName::Super>::rtti, nullptr, NameText, NamespaceText, PersistentTypeID,   \
      static_cast<int32_t>(sizeof(QualifiedName)), {RTTI::DefaultTypeIndex, 0}, ((Flags)&kTypeIsAbstract) != 0, \
      ((Flags)&kTypeIsSealed) != 0, ((Flags)&kTypeIsEditorOnly) != 0, false, nullptr, 0},                  \
     &TypeInfoContainer<QualifiedName>::rtti, nullptr, nullptr, nullptr}

// Declares a class to the registry under its persistent type ID, in the
// class's own source file at global scope. A class of the core class table
// (RegisterAllClasses.cpp) registers at its line of the table; every other
// class after the table, in the order of the static constructors. Two
// classes with one ID are reported by the registry as a conflict.
#define KAVEX_IMPLEMENT_REGISTER_CLASS(ClassName, PersistentTypeID, Flags) \
    KAVEX_IMPLEMENT_REGISTER_CLASS_AS(ClassName, ClassName, #ClassName, "", PersistentTypeID, Flags)

#define KAVEX_IMPLEMENT_REGISTER_CLASS_IN_NAMESPACE(Namespace, ClassName, PersistentTypeID, Flags) \
    KAVEX_IMPLEMENT_REGISTER_CLASS_AS(Namespace::ClassName, ClassName, #ClassName, #Namespace, PersistentTypeID, Flags)

// The common form: the descriptor ClassName_TypeRegistrationDesc and its
// registrar.
#define KAVEX_IMPLEMENT_REGISTER_CLASS_AS(QualifiedName, ClassName, NameText, NamespaceText, PersistentTypeID, Flags) \
    TypeRegistrationDesc ClassName##_TypeRegistrationDesc =                                                           \
        KAVEX_TYPE_DESC_INIT(QualifiedName, NameText, NamespaceText, PersistentTypeID, Flags);                        \
    static ClassRegistrar s_ClassRegistrar_##ClassName(ClassName##_TypeRegistrationDesc,                              \
                                                       &CompleteClassDescriptor<QualifiedName, (Flags)>)

// The redirects of the transfer kinds to the class's Transfer template: the
// type tree and the tolerant reader open the root node "Base" named after
// the class; readers charge what they allocate to the object.
#define KAVEX_IMPLEMENT_OBJECT_SERIALIZE(QualifiedName)                                                       \
    void QualifiedName::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) { Transfer(transfer); }  \
    void QualifiedName::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)                          \
    {                                                                                                         \
        ObjectTransferRoot root(*this);                                                                       \
        Transfer(transfer);                                                                                   \
    }                                                                                                         \
    void QualifiedName::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)                           \
    {                                                                                                         \
        ObjectTransferRoot root(*this);                                                                       \
        Transfer(transfer);                                                                                   \
    }                                                                                                         \
    void QualifiedName::VirtualRedirectTransfer(RemapPPtrTransfer& transfer) { Transfer(transfer); }          \
    void QualifiedName::VirtualRedirectTransfer(GenerateTypeTreeTransfer& transfer)                           \
    {                                                                                                         \
        transfer.BeginTransfer("Base", GetTypeVirtualInternal()->GetName(), nullptr, kMetaNone);              \
        Transfer(transfer);                                                                                   \
        transfer.EndTransfer();                                                                               \
    }                                                                                                         \
    void QualifiedName::VirtualRedirectTransfer(SafeBinaryRead& transfer)                                     \
    {                                                                                                         \
        ObjectTransferRoot root(*this);                                                                       \
        SafeBinaryRead::ConversionFunction* converter = nullptr;                                              \
        const int match = transfer.BeginTransfer("Base", GetTypeVirtualInternal()->GetName(), &converter);   \
        if (match > 0)                                                                                        \
            Transfer(transfer);                                                                               \
        else if (match < 0 && converter != nullptr)                                                           \
            converter(this, transfer);                                                                        \
        if (match != 0)                                                                                       \
            transfer.EndTransfer();                                                                           \
    }                                                                                                         \
    void QualifiedName::VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) { Transfer(transfer); }

// The Transfer template of a class whose subclasses transfer it first from
// their own files, instantiated for every transfer kind.
#define KAVEX_INSTANTIATE_TRANSFER(QualifiedName)                              \
    template void QualifiedName::Transfer(StreamedBinaryWrite<false>&);        \
    template void QualifiedName::Transfer(StreamedBinaryWrite<true>&);         \
    template void QualifiedName::Transfer(StreamedBinaryRead<false>&);         \
    template void QualifiedName::Transfer(StreamedBinaryRead<true>&);          \
    template void QualifiedName::Transfer(RemapPPtrTransfer&);                 \
    template void QualifiedName::Transfer(GenerateTypeTreeTransfer&);          \
    template void QualifiedName::Transfer(SafeBinaryRead&)

// Makes an object's own label root current while it is read.
class ObjectTransferRoot
{
public:
    explicit ObjectTransferRoot(const Object& object) : m_Pushed(push_allocation_root(object.GetMemoryLabel(), false)) {}
    ~ObjectTransferRoot()
    {
        if (m_Pushed)
            pop_allocation_root();
    }
    ObjectTransferRoot(const ObjectTransferRoot&) = delete;
    ObjectTransferRoot& operator=(const ObjectTransferRoot&) = delete;

private:
    bool m_Pushed;
};
