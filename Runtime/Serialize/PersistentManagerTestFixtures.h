#pragma once

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestWriter.h"
#include "Runtime/Serialize/SerializedFile.h"

// Makes the file at `path` the one being read and written for the scope, as
// the reader and writer do around each object: references to its own
// objects convert to local file index 0, others to its external references.
// The file is opened (written empty first when it has none yet) and the
// load lock is held for the scope.
class ActiveSerializedFileScope
{
public:
    explicit ActiveSerializedFileScope(const core::string& path) : m_Manager(GetPersistentManager())
    {
        m_Manager.Lock();
        if (!IsSerializedFileCreated(StoredTestFiles::Locate(path)))
            StoredTestFiles::Store(path, TestSerializedFile());
        m_Manager.GetStreamNameSpaceInternal(path);
        const int index = m_Manager.InsertPathNameInternal(path, true);
        m_PreviousReading = m_Manager.GetActiveNameSpace(kReadingNameSpace);
        m_PreviousWriting = m_Manager.GetActiveNameSpace(kWritingNameSpace);
        m_Manager.SetActiveNameSpace(index, kReadingNameSpace);
        m_Manager.SetActiveNameSpace(index, kWritingNameSpace);
    }
    ~ActiveSerializedFileScope()
    {
        m_Manager.SetActiveNameSpace(m_PreviousReading, kReadingNameSpace);
        m_Manager.SetActiveNameSpace(m_PreviousWriting, kWritingNameSpace);
        m_Manager.Unlock();
    }
    ActiveSerializedFileScope(const ActiveSerializedFileScope&) = delete;
    ActiveSerializedFileScope& operator=(const ActiveSerializedFileScope&) = delete;

private:
    PersistentManager& m_Manager;
    int m_PreviousReading;
    int m_PreviousWriting;
};
