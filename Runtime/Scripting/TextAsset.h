#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Core/Containers/String.h"

// An asset that carries a block of text or binary data from the data folder
// to scripts; the base of the script asset, which keeps its source text in
// the same field.
//
// Stored form, after the NamedObject fields ("m_Name"): "m_Script", a string
// of explicit length (a signed 32-bit byte count, the bytes, padding to 4),
// so zero bytes are kept. It references no other object.
// Main thread, except that the loading thread reads it.
class TextAsset : public NamedObject
{
    KAVEX_DECLARE_OBJECT(TextAsset, NamedObject);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    TextAsset(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    void ThreadedCleanup() {}

    // Replaces the content with a copy of `text` (any bytes, zeros too).
    void SetText(const core::string& text);
    // The content, every byte of it.
    const core::string& GetText() const { return m_Script; }

protected:
    ~TextAsset() override;

    core::string m_Script;
};
