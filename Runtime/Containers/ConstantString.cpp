#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CommonString.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Threads/AtomicOps.h"

using namespace Kavex::CommonString;

// The label of a heap text: its own identifier, charged to the table's
// "SharedStrings" root. The table keeps that root in its label, the same
// root that is recorded in front of its block.
static MemLabelId SharedStringLabel(MemLabelIdentifier identifier)
{
    const CommonStringTable* table = GetCommonStringTablePtr();
    const MemLabelId label = {table != nullptr ? table->GetMemoryLabel().rootReference : kNoRoot, identifier};
    return label;
}

void ConstantString::Release(const char* text)
{
    if (text == nullptr || IsBuiltinString(text))
        return;
    HeapHeader* header = GetHeader(text);
    if (Kavex::AtomicDecrement(&header->refCount) == 0)
        KAVEX_FREE(SharedStringLabel(header->identifier), header);
}

void ConstantString::assign(const char* text, MemLabelId label)
{
    if (text == nullptr)
    {
        create_empty();
        return;
    }

    // The new text is held before the old one is released, so that a text
    // that lives in this string's own block stays readable while it is
    // looked up and copied.
    const char* held = text;
    if (!IsBuiltinString(text))
    {
        const CommonStringTable* table = GetCommonStringTablePtr();
        held = table != nullptr ? table->FindCommonString(text) : nullptr;
        if (held == nullptr)
        {
            const size_t length = strlen(text);
            void* block =
                KAVEX_MALLOC_ALIGNED(SharedStringLabel(label.identifier), length + sizeof(HeapHeader) + 1, 16);
            HeapHeader* header = static_cast<HeapHeader*>(block);
            header->refCount = 1;
            header->identifier = label.identifier;
            char* characters = reinterpret_cast<char*>(header + 1);
            memcpy(characters, text, length + 1);
            held = characters;
        }
    }

    const char* old = m_Text;
    m_Text = held;
    Release(old);
}

void ConstantString::assign(const ConstantString& other)
{
    const char* text = other.m_Text;
    if (text == m_Text)
        return;
    if (text != nullptr && !IsBuiltinString(text))
        Kavex::AtomicIncrement(&GetHeader(text)->refCount);
    const char* old = m_Text;
    m_Text = text;
    Release(old);
}

void ConstantString::create_empty()
{
    const char* old = m_Text;
    m_Text = gLiteralEmpty;
    Release(old);
}

void ConstantString::cleanup()
{
    const char* old = m_Text;
    m_Text = nullptr;
    Release(old);
}
