#pragma once

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Receives every object reference a remapping run visits, with the meta
// flags in force for its field, and answers the instance ID to store.
class InstanceIDFunctor
{
public:
    virtual int GenerateInstanceID(int instanceID, uint32_t metaFlags) = 0;
    virtual ~InstanceIDFunctor() {}
};
typedef InstanceIDFunctor GenerateIDFunctor;

// Visits only an object's references (PPtr fields and directly held object
// pointers) and hands each instance ID to the functor; with write-back the
// functor's answer replaces the reference. Every other field is left alone.
class RemapPPtrTransfer : public TransferBase
{
public:
    RemapPPtrTransfer(uint32_t flags, bool writeBack) : TransferBase(flags), m_WriteBack(writeBack)
    {
        m_MetaFlagStack.reserve(4);
        m_MetaFlagStack.push_back(0);
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    // Directly held pointers are re-resolved only when answers are stored.
    bool IsReadingPPtr() const { return m_WriteBack; }
    static constexpr bool IsWritingPPtr() { return true; }
    static constexpr bool ConvertEndianess() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return true; }

    void SetGenerateIDFunctor(InstanceIDFunctor* functor) { m_Functor = functor; }
    InstanceIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }

    // The flags of the enclosing fields: a push combines with the top, a
    // pop restores the one below; the first entry is never popped.
    void PushMetaFlag(uint32_t flags)
    {
        m_TopMetaFlags |= flags;
        m_MetaFlagStack.push_back(m_TopMetaFlags);
    }
    void PopMetaFlag()
    {
        m_MetaFlagStack.resize_uninitialized(m_MetaFlagStack.size() - 1);
        m_TopMetaFlags = m_MetaFlagStack.back();
    }
    void AddMetaFlag(uint32_t flags)
    {
        m_MetaFlagStack.back() |= flags;
        m_TopMetaFlags = m_MetaFlagStack.back();
    }
    uint32_t GetMetaFlags() const { return m_TopMetaFlags; }
    size_t GetMetaFlagDepth() const { return m_MetaFlagStack.size(); }

    bool DidReadLastPPtrProperty() const { return true; }

    template<class T>
    void Transfer(T& data, const char* = nullptr, uint32_t metaFlags = kMetaNone)
    {
        if constexpr (IsBasicTransferType<T>::value || std::is_same<T, core::string>::value ||
                      std::is_same<T, ConstantString>::value)
            return;
        else
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            if constexpr (IsSTLStyleArray<T>::value)
                TransferSTLStyleArray(data);
            else
                data.Transfer(*this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }

    template<class A, class B>
    void Transfer(std::pair<A, B>& data, const char* = nullptr, uint32_t metaFlags = kMetaNone)
    {
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        Transfer(data.first, "first");
        Transfer(data.second, "second");
        if (metaFlags != 0)
            PopMetaFlag();
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, const char* = nullptr, uint32_t metaFlags = kMetaNone)
    {
        typedef typename Container::value_type Element;
        if constexpr (!IsBasicTransferType<Element>::value && !std::is_same<Element, core::string>::value)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            for (auto& element : data)
                Transfer(element, "data");
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }

    template<class Map>
    void TransferSTLStyleMap(Map& data, const char* = nullptr, uint32_t metaFlags = kMetaNone)
    {
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        for (auto& entry : data)
        {
            // Keys cannot change in place: the functor sees a copy.
            auto key = entry.first;
            Transfer(key, "first");
            Transfer(entry.second, "second");
        }
        if (metaFlags != 0)
            PopMetaFlag();
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }

    void TransferTypeless(unsigned int*, const char*, uint32_t = kMetaNone) {}
    void TransferTypelessData(unsigned int, void*, int = 0) {}

    // One reference: the functor's answer, stored back with write-back.
    void RemapInstanceID(int& instanceID)
    {
        if (m_Functor == nullptr)
            return;
        const int remapped = m_Functor->GenerateInstanceID(instanceID, m_TopMetaFlags);
        if (m_WriteBack)
            instanceID = remapped;
    }

    void Align() {}

private:
    InstanceIDFunctor* m_Functor = nullptr;
    dynamic_array<uint32_t> m_MetaFlagStack{kMemSerialization};
    uint32_t m_TopMetaFlags = 0;
    bool m_WriteBack;
};
