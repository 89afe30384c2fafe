#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

// The base of the asset and scene classes; adds no state in the player.
class EditorExtension : public Object
{
    KAVEX_DECLARE_OBJECT(EditorExtension, Object);

public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    void ThreadedCleanup() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

protected:
    ~EditorExtension() override { ThreadedCleanup(); }
};
