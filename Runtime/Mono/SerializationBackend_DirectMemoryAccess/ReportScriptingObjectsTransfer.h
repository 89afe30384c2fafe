#pragma once

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// A transfer that moves no data: run over a script object's command queue
// it hands every nested managed object the serialized fields reach (fields
// of serializable classes and structs and the elements of their arrays and
// Lists, at any depth, parent before children) to its report function.
// Plain values, strings and engine-object references are not visited;
// OnBeforeSerialize runs as with a writer. Null class fields and null List
// elements get new instances on the way.
//
// Its queues are built from traits registered under
// kTransferTypeReportScriptingObjects.
class ReportScriptingObjectsTransfer : public TransferBase
{
public:
    typedef void (*ReportFunction)(const GeneralMonoObject& object, void* userData);

    ReportScriptingObjectsTransfer(ReportFunction report, void* reportData) : m_Report(report), m_ReportData(reportData)
    {
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }

    void Report(const GeneralMonoObject& object)
    {
        if (m_Report != nullptr)
            m_Report(object, m_ReportData);
    }

    // Reports the nested object, then runs its commands.
    void Transfer(ManagedObjectTransferer& nested, const char* = nullptr, uint32_t = 0)
    {
        Report(nested.instance);
        nested.Transfer(*this);
    }
    void Transfer(ArrayOfManagedObjectsTransferer& array, const char* = nullptr, uint32_t = 0)
    {
        TransferSTLStyleArray(array);
    }
    // Every element of the array in `array.arrayInfo`, in index order; the
    // array itself is not replaced.
    void TransferSTLStyleArray(ArrayOfManagedObjectsTransferer& array, uint32_t = 0);

private:
    ReportFunction m_Report;
    void* m_ReportData;
};

// The kind under which the report traits are registered (no stored data
// uses it).
enum : TransferType
{
    kTransferTypeReportScriptingObjects = 10
};

template<>
TransferRequestSignature TransferRequestSignature::For<ReportScriptingObjectsTransfer>(uint32_t);
template<>
void InitializeTransferFunctionScriptingTraitsFor<ReportScriptingObjectsTransfer>(TransferFunctionScriptingTraits&);

// Reports the nested objects of `object` (of class `klass`) through the
// class's queue for this transfer (cached on `scriptCache` when it has one).
void TransferScriptingObject(ReportScriptingObjectsTransfer& transfer, ScriptingObjectPtr object,
                             ScriptingClassPtr klass, const MonoScriptCache* scriptCache);
