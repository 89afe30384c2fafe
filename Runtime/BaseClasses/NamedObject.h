#pragma once

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"

// The base of every asset with a name of its own. Its one serialized field,
// "m_Name", is the first field every named asset writes after its base: a
// 32-bit character count, the characters, and padding to 4 bytes.
class NamedObject : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(NamedObject, EditorExtension);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    NamedObject(MemLabelId label, ObjectCreationMode mode);

    // Never null.
    const char* GetName() const override { return m_Name.c_str(); }
    // Keeps the current text when the name is unchanged; otherwise the new
    // text is charged to the object's label.
    void SetName(const char* name) override;
    void ThreadedCleanup() {}

protected:
    ~NamedObject() override;

private:
    ConstantString m_Name;
};
