#pragma once

#include <cstring>
#include <functional>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"

// An immutable string held by one pointer. A common name points into the
// common string buffer and costs nothing; any other text is copied once into
// a reference-counted block that copies share. Blocks are charged to the
// common string table's root, so constant strings with heap text are
// assigned and released only while the table exists.
//
// Copies of one block may be made and destroyed on different threads at
// once; one ConstantString object is not changed by two threads at once.
class ConstantString
{
public:
    ConstantString() : m_Text(nullptr) { create_empty(); }
    ConstantString(const ConstantString& other) : m_Text(nullptr) { assign(other); }
    ~ConstantString() { cleanup(); }

    // A null text holds the empty string. The text may be this string's own.
    void assign(const char* text, MemLabelId label);
    void assign(const ConstantString& other);
    ConstantString& operator=(const char* text)
    {
        assign(text, kMemString);
        return *this;
    }
    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }

    // Holds the built-in empty string.
    void create_empty();
    // Holds no text at all.
    void cleanup();

    const char* c_str() const { return m_Text; }

    static const char* GetTypeString() { return "string"; }

    // Serialized as a plain string: the characters as an array. A reader
    // assigns what it read under kMemString; a writer or a type-tree
    // generator leaves the text as it is.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const char* current = m_Text != nullptr ? m_Text : "";
        core::string text(current, kMemString);
        transfer.Transfer(text, "Array");
        if (m_Text == nullptr || strcmp(text.c_str(), m_Text) != 0)
            assign(text.c_str(), kMemString);
    }

private:
    // In front of the characters of a heap text.
    struct HeapHeader
    {
        volatile int refCount;
        MemLabelIdentifier identifier;
    };
    static_assert(sizeof(HeapHeader) == 8, "heap text starts 8 bytes into its block");

    static HeapHeader* GetHeader(const char* text)
    {
        return reinterpret_cast<HeapHeader*>(const_cast<char*>(text) - sizeof(HeapHeader));
    }
    static void Release(const char* text);

    const char* m_Text;
};

namespace std
{
template<>
struct less<ConstantString>
{
    bool operator()(const ConstantString& a, const ConstantString& b) const
    {
        return strcmp(a.c_str() != nullptr ? a.c_str() : "", b.c_str() != nullptr ? b.c_str() : "") < 0;
    }
};
} // namespace std
