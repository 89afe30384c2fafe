#pragma once

#include <string>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"

namespace core
{
// The engine's string: a text that remembers the memory label it was made
// with. This form keeps its characters in the standard library's storage;
// the label travels with the string so that callers already pass it.
template<typename TChar>
class basic_string : public std::basic_string<TChar>
{
    typedef std::basic_string<TChar> base;

public:
    typedef typename base::size_type size_type;

    basic_string() : m_Label(kMemString) {}
    explicit basic_string(const MemLabelId& label) : m_Label(label) {}
    basic_string(const TChar* text, const MemLabelId& label = kMemString)
        : base(text ? text : EmptyText()), m_Label(label)
    {
    }
    basic_string(const TChar* text, size_type length, const MemLabelId& label = kMemString)
        : base(text, length), m_Label(label)
    {
    }
    basic_string(size_type count, TChar c, const MemLabelId& label = kMemString) : base(count, c), m_Label(label) {}
    basic_string(const base& other, const MemLabelId& label = kMemString) : base(other), m_Label(label) {}
    basic_string(base&& other, const MemLabelId& label = kMemString) : base(std::move(other)), m_Label(label) {}
    basic_string(const basic_string& other) = default;
    basic_string(basic_string&& other) = default;
    basic_string(const basic_string& other, const MemLabelId& label) : base(other), m_Label(label) {}

    basic_string& operator=(const basic_string& other)
    {
        base::assign(other);
        return *this;
    }
    basic_string& operator=(basic_string&& other)
    {
        base::assign(std::move(other));
        return *this;
    }
    basic_string& operator=(const TChar* text)
    {
        base::assign(text ? text : EmptyText());
        return *this;
    }
    basic_string& operator=(const base& other)
    {
        base::assign(other);
        return *this;
    }

    const MemLabelId& get_memory_label() const { return m_Label; }

private:
    static const TChar* EmptyText()
    {
        static const TChar empty[1] = {0};
        return empty;
    }

    MemLabelId m_Label;
};

typedef basic_string<char> string;
typedef basic_string<wchar_t> wstring;
} // namespace core

namespace std
{
template<typename TChar>
struct hash<core::basic_string<TChar>> : hash<basic_string<TChar>>
{
};
} // namespace std
