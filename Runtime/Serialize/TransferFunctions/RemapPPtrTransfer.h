#pragma once

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// Visits every object reference of a record: hands each instance ID, with
// the meta flags of its field, to the remapper and, when write-back is on,
// stores the ID the remapper returns. Values that hold no references are
// not visited.
class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() {}
    virtual int GenerateInstanceID(int oldInstanceID, uint32_t metaFlags) = 0;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    RemapPPtrTransfer(uint32_t flags, bool readPPtrs)
        : TransferBase(flags), m_Functor(nullptr), m_ReadPPtrs(readPPtrs)
    {
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    bool IsReadingPPtr() const { return m_ReadPPtrs; }
    static constexpr bool IsWritingPPtr() { return true; }
    static constexpr bool ConvertEndianess() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return true; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }

    template<class T>
    void Transfer(T& data, const char* = nullptr, uint32_t metaFlags = kNoTransferFlags)
    {
        if constexpr (IsBasicTransferType<T>::value || std::is_same<T, core::string>::value ||
                      std::is_same<T, ConstantString>::value)
            return;
        else if constexpr (IsSTLStyleArray<T>::value)
            TransferSTLStyleArray(data);
        else
        {
            PushMetaFlag(metaFlags);
            data.Transfer(*this);
            PopMetaFlag();
        }
    }

    template<class A, class B>
    void Transfer(std::pair<A, B>& data, const char* = nullptr, uint32_t metaFlags = kNoTransferFlags)
    {
        Transfer(data.first, "first", metaFlags);
        Transfer(data.second, "second", metaFlags);
    }

    template<class Container>
    void TransferSTLStyleArray(Container& data, const char* = nullptr, uint32_t metaFlags = kNoTransferFlags)
    {
        typedef typename Container::value_type Element;
        if constexpr (!IsBasicTransferType<Element>::value)
            for (auto& element : data)
                Transfer(element, "data", metaFlags);
    }

    template<class T>
    void TransferBasicData(T&)
    {
    }

    // The reference's own step: the remapped ID, stored back when asked.
    void RemapInstanceID(int& instanceID)
    {
        if (m_Functor == nullptr)
            return;
        const int remapped = m_Functor->GenerateInstanceID(instanceID, GetMetaFlags());
        if (m_ReadPPtrs)
            instanceID = remapped;
    }

    void Align() {}

private:
    GenerateIDFunctor* m_Functor;
    bool m_ReadPPtrs;
};
