#pragma once

// The iterator tags and std::distance from libstdc++'s own headers for them
// (the toolchain is fixed to g++): <iterator> would bring the stream
// iterators, and with them <streambuf>, <string> and the locale machinery,
// into every file that includes this one.
#include <bits/stl_iterator_base_funcs.h>
#include <bits/stl_iterator_base_types.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iosfwd>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Core/Containers/StringStorageDefault.h"
#include "Runtime/Logging/Assertions.h"

namespace core
{
template<typename TChar>
class StringConstIterator;

namespace string_detail
{
// Character helpers shared by both widths; the narrow forms map to the C
// library's byte functions.
inline size_t Length(const char* s)
{
    return strlen(s);
}
inline size_t Length(const wchar_t* s)
{
    return wcslen(s);
}
inline const char* Find(const char* s, size_t n, char c)
{
    return static_cast<const char*>(memchr(s, c, n));
}
inline const wchar_t* Find(const wchar_t* s, size_t n, wchar_t c)
{
    return wmemchr(s, c, n);
}
template<typename TChar>
inline bool Equal(const TChar* a, const TChar* b, size_t n)
{
    return memcmp(a, b, n * sizeof(TChar)) == 0;
}
// Bytes compared inline, in words: keys and names are short, and a call to
// memcmp for a dozen bytes costs more than the comparison. The last word of
// each size class overlaps the one before it instead of a byte tail.
inline bool Equal(const char* a, const char* b, size_t n)
{
    if (n >= 8)
    {
        uint64_t x, y;
        for (size_t i = 0; i + 8 < n; i += 8)
        {
            memcpy(&x, a + i, 8);
            memcpy(&y, b + i, 8);
            if (x != y)
                return false;
        }
        memcpy(&x, a + n - 8, 8);
        memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4)
    {
        uint32_t x0, y0, x1, y1;
        memcpy(&x0, a, 4);
        memcpy(&y0, b, 4);
        memcpy(&x1, a + n - 4, 4);
        memcpy(&y1, b + n - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The difference of two characters: unsigned bytes for char (-255..255),
// 32-bit code units taken modulo 2^32 for the wider types.
inline int Difference(char a, char b)
{
    return static_cast<int>(static_cast<unsigned char>(a)) - static_cast<int>(static_cast<unsigned char>(b));
}
inline int Difference(wchar_t a, wchar_t b)
{
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Three-way comparison of two counted ranges: the first difference, else
// the difference of the lengths.
int CompareRanges(const char* a, size_t la, const char* b, size_t lb);
int CompareRanges(const wchar_t* a, size_t la, const wchar_t* b, size_t lb);

// Whether c is one of the characters of set before its first null.
template<typename TChar>
inline bool InSet(const TChar* set, TChar c)
{
    for (; *set != 0; ++set)
        if (*set == c)
            return true;
    return false;
}

template<typename T>
struct IsIteratorPointer : std::false_type
{
};
template<typename TChar>
struct IsIteratorPointer<core::StringConstIterator<TChar>> : std::true_type
{
};
template<typename TChar>
struct IsIteratorPointer<TChar*> : std::true_type
{
};
template<typename TChar>
struct IsIteratorPointer<const TChar*> : std::true_type
{
};
} // namespace string_detail

// The iterator of a const string: a random-access iterator over const
// characters that holds nothing but the character pointer. A mutable
// string's iterator (a plain pointer) converts to it.
template<typename TChar>
class StringConstIterator
{
public:
    typedef std::random_access_iterator_tag iterator_category;
    typedef TChar value_type;
    typedef ptrdiff_t difference_type;
    typedef const TChar* pointer;
    typedef const TChar& reference;

    StringConstIterator() : m_Ptr(nullptr) {}
    StringConstIterator(const TChar* p) : m_Ptr(p) {}

    reference operator*() const { return *m_Ptr; }
    pointer operator->() const { return m_Ptr; }
    reference operator[](difference_type n) const { return m_Ptr[n]; }

    StringConstIterator& operator++()
    {
        ++m_Ptr;
        return *this;
    }
    StringConstIterator operator++(int)
    {
        StringConstIterator old = *this;
        ++m_Ptr;
        return old;
    }
    StringConstIterator& operator--()
    {
        --m_Ptr;
        return *this;
    }
    StringConstIterator operator--(int)
    {
        StringConstIterator old = *this;
        --m_Ptr;
        return old;
    }
    StringConstIterator& operator+=(difference_type n)
    {
        m_Ptr += n;
        return *this;
    }
    StringConstIterator& operator-=(difference_type n)
    {
        m_Ptr -= n;
        return *this;
    }
    friend StringConstIterator operator+(StringConstIterator it, difference_type n) { return it += n; }
    friend StringConstIterator operator+(difference_type n, StringConstIterator it) { return it += n; }
    friend StringConstIterator operator-(StringConstIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(StringConstIterator a, StringConstIterator b) { return a.m_Ptr - b.m_Ptr; }

    friend bool operator==(StringConstIterator a, StringConstIterator b) { return a.m_Ptr == b.m_Ptr; }
    friend bool operator!=(StringConstIterator a, StringConstIterator b) { return a.m_Ptr != b.m_Ptr; }
    friend bool operator<(StringConstIterator a, StringConstIterator b) { return a.m_Ptr < b.m_Ptr; }
    friend bool operator>(StringConstIterator a, StringConstIterator b) { return a.m_Ptr > b.m_Ptr; }
    friend bool operator<=(StringConstIterator a, StringConstIterator b) { return a.m_Ptr <= b.m_Ptr; }
    friend bool operator>=(StringConstIterator a, StringConstIterator b) { return a.m_Ptr >= b.m_Ptr; }

private:
    const TChar* m_Ptr;
};

// The engine's string: a text with the memory label under which its heap
// block lives, an inline buffer for short texts and the ability to wrap
// characters owned elsewhere without copying them. One template serves every
// character width.
//
// Positions and indices must not exceed size(); that is asserted, never
// checked otherwise.
// Counts are cut to what remains after their position.
template<typename TChar>
class basic_string : private StringStorageDefault<TChar>
{
    typedef StringStorageDefault<TChar> storage;

    // Iterator forms take the string's own iterators only, so that integer
    // arguments always pick the positional forms.
    template<typename It>
    using EnableIfOwnIterator = typename std::enable_if<string_detail::IsIteratorPointer<It>::value>::type;
    template<typename It>
    using EnableIfNotIntegral = typename std::enable_if<!std::is_integral<It>::value>::type;

public:
    typedef TChar value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef TChar& reference;
    typedef const TChar& const_reference;
    typedef TChar* pointer;
    typedef const TChar* const_pointer;
    typedef TChar* iterator;
    typedef StringConstIterator<TChar> const_iterator;

    static constexpr size_type npos = storage::npos;

    using storage::c_str;
    using storage::capacity;
    using storage::get_internal_capacity;
    using storage::get_memory_label;
    using storage::max_size;
    using storage::owns_data;
    using storage::size;

    // Construction.
    basic_string() : storage(SetCurrentMemoryOwner(kMemString)) {}
    basic_string(const MemLabelId& label) : storage(label) {}
    basic_string(const TChar* s) : storage(SetCurrentMemoryOwner(kMemString)) { storage::assign(s, Length(s)); }
    basic_string(const TChar* s, const MemLabelId& label) : storage(label) { storage::assign(s, Length(s)); }
    basic_string(const TChar* s, size_type n) : storage(SetCurrentMemoryOwner(kMemString)) { storage::assign(s, n); }
    basic_string(const TChar* s, size_type n, const MemLabelId& label) : storage(label) { storage::assign(s, n); }
    basic_string(size_type n, TChar c) : storage(SetCurrentMemoryOwner(kMemString)) { assign(n, c); }
    template<typename InputIt, typename = EnableIfNotIntegral<InputIt>>
    basic_string(InputIt first, InputIt last) : storage(SetCurrentMemoryOwner(kMemString))
    {
        append(first, last);
    }
    basic_string(const basic_string& other) : storage(other.get_memory_label()) { storage::assign(other); }
    basic_string(const basic_string& other, const MemLabelId& label) : storage(label) { storage::assign(other); }
    basic_string(const basic_string& other, size_type pos, size_type n = npos) : storage(other.get_memory_label())
    {
        storage::assign(other.c_str() + pos, Clip(other, pos, n));
    }
    basic_string(const basic_string& other, size_type pos, const MemLabelId& label) : storage(label)
    {
        storage::assign(other.c_str() + pos, Clip(other, pos, npos));
    }
    basic_string(const basic_string& other, size_type pos, size_type n, const MemLabelId& label) : storage(label)
    {
        storage::assign(other.c_str() + pos, Clip(other, pos, n));
    }

    // A string over n characters at s that it neither copies nor frees; s
    // must stay alive and unchanged while any string refers to it.
    static basic_string create_from_external(const TChar* s, size_type n, const MemLabelId& label = kMemString)
    {
        basic_string result(label);
        result.refer_to(s, n);
        return result;
    }
    static basic_string create_from_external(const TChar* s, const MemLabelId& label = kMemString)
    {
        return create_from_external(s, Length(s), label);
    }
    void assign_external(const TChar* s, size_type n) { storage::refer_to(s, n); }
    void assign_external(const TChar* s) { storage::refer_to(s, Length(s)); }

    // Queries.
    size_type length() const { return size(); }
    bool empty() const { return size() == 0; }

    // Assignment: the string keeps its own label.
    basic_string& operator=(const basic_string& other)
    {
        storage::assign(other);
        return *this;
    }
    basic_string& operator=(const TChar* s)
    {
        storage::assign(s, Length(s));
        return *this;
    }
    basic_string& operator=(TChar c)
    {
        storage::assign(&c, 1);
        return *this;
    }
    basic_string& assign(const basic_string& other)
    {
        storage::assign(other);
        return *this;
    }
    basic_string& assign(const basic_string& other, size_type pos, size_type n = npos)
    {
        storage::assign(other.c_str() + pos, Clip(other, pos, n));
        return *this;
    }
    basic_string& assign(const TChar* s)
    {
        storage::assign(s, Length(s));
        return *this;
    }
    basic_string& assign(const TChar* s, size_type n)
    {
        storage::assign(s, n);
        return *this;
    }
    basic_string& assign(size_type n, TChar c)
    {
        Fill(this->resize_uninitialized(n), n, c);
        return *this;
    }
    template<typename InputIt, typename = EnableIfNotIntegral<InputIt>>
    basic_string& assign(InputIt first, InputIt last)
    {
        clear();
        return append(first, last);
    }

    // Capacity.
    void reserve(size_type n)
    {
        // Inline strings below the heap threshold stay as they are; reserve
        // never reduces the capacity.
        if (capacity() <= n)
            storage::reallocate(n);
    }
    void resize(size_type n) { this->resize_uninitialized(n); }
    void resize(size_type n, TChar c)
    {
        const size_type old = size();
        TChar* data = this->resize_uninitialized(n);
        if (n > old)
            Fill(data + old, n - old, c);
    }
    void clear() { this->release(); }
    void swap(basic_string& other) { storage::swap(other); }

    // Appending.
    basic_string& append(const basic_string& str) { return append(str.c_str(), str.size()); }
    basic_string& append(const basic_string& str, size_type pos, size_type n = npos)
    {
        return append(str.c_str() + pos, Clip(str, pos, n));
    }
    basic_string& append(const TChar* s) { return append(s, Length(s)); }
    basic_string& append(const TChar* s, size_type n)
    {
        if (n == 0)
            return *this;
        const size_type old = size();
        const size_type needed = old + n;
        if (capacity() < needed)
        {
            // The source may be this string's own text, which growing moves.
            const TChar* before = c_str();
            const bool inside = s >= before && s < before + old;
            const size_type offset = static_cast<size_type>(s - before);
            this->grow(needed);
            if (inside)
                s = this->owned_data() + offset;
        }
        TChar* data = this->owned_data();
        memcpy(data + old, s, n * sizeof(TChar));
        this->set_size(needed);
        return *this;
    }
    basic_string& append(size_type n, TChar c)
    {
        if (n != 0)
            resize(size() + n, c);
        return *this;
    }
    template<typename InputIt, typename = EnableIfNotIntegral<InputIt>>
    basic_string& append(InputIt first, InputIt last)
    {
        for (; first != last; ++first)
            push_back(static_cast<TChar>(*first));
        return *this;
    }
    void push_back(TChar c)
    {
        const size_type old = size();
        if (capacity() < old + 1)
            storage::reallocate(old + 1);
        this->owned_data()[old] = c;
        this->set_size(old + 1);
    }
    basic_string& operator+=(const basic_string& str) { return append(str.c_str(), str.size()); }
    basic_string& operator+=(const TChar* s) { return append(s, Length(s)); }
    basic_string& operator+=(TChar c)
    {
        push_back(c);
        return *this;
    }

    // Inserting.
    basic_string& insert(size_type pos, const basic_string& str)
    {
        storage::replace(pos, 0, str.c_str(), str.size());
        return *this;
    }
    basic_string& insert(size_type pos, const basic_string& str, size_type subpos, size_type sublen = npos)
    {
        storage::replace(pos, 0, str.c_str() + subpos, Clip(str, subpos, sublen));
        return *this;
    }
    basic_string& insert(size_type pos, const TChar* s)
    {
        storage::replace(pos, 0, s, Length(s));
        return *this;
    }
    basic_string& insert(size_type pos, const TChar* s, size_type n)
    {
        storage::replace(pos, 0, s, n);
        return *this;
    }
    basic_string& insert(size_type pos, size_type n, TChar c)
    {
        storage::replace(pos, 0, nullptr, n);
        Fill(this->owned_data() + pos, n, c);
        return *this;
    }
    template<typename It, typename = EnableIfOwnIterator<It>>
    iterator insert(It it, size_type n, TChar c)
    {
        const size_type pos = Position(it);
        insert(pos, n, c);
        return this->owned_data() + pos;
    }
    template<typename It, typename InputIt, typename = EnableIfOwnIterator<It>>
    iterator insert(It it, InputIt first, InputIt last)
    {
        const size_type pos = Position(it);
        storage::replace(pos, 0, nullptr, static_cast<size_type>(std::distance(first, last)));
        Copy(this->owned_data() + pos, first, last);
        return this->owned_data() + pos;
    }

    // Erasing.
    basic_string& erase(size_type pos = 0, size_type n = npos)
    {
        n = Clip(*this, pos, n);
        if (n == 0)
            return *this;
        this->make_owned();
        TChar* data = this->owned_data();
        memmove(data + pos, data + pos + n, (size() - pos - n) * sizeof(TChar));
        this->set_size(size() - n);
        return *this;
    }
    template<typename It, typename = EnableIfOwnIterator<It>>
    iterator erase(It it)
    {
        const size_type pos = Position(it);
        erase(pos, 1);
        return this->owned_data() + pos;
    }
    template<typename It, typename = EnableIfOwnIterator<It>>
    iterator erase(It first, It last)
    {
        const size_type pos = Position(first);
        erase(pos, static_cast<size_type>(last - first));
        return this->owned_data() + pos;
    }

    // Replacing.
    basic_string& replace(size_type pos, size_type n, const basic_string& str)
    {
        storage::replace(pos, n, str.c_str(), str.size());
        return *this;
    }
    basic_string& replace(size_type pos, size_type n, const basic_string& str, size_type subpos,
                          size_type sublen = npos)
    {
        storage::replace(pos, n, str.c_str() + subpos, Clip(str, subpos, sublen));
        return *this;
    }
    basic_string& replace(size_type pos, size_type n, const TChar* s)
    {
        storage::replace(pos, n, s, Length(s));
        return *this;
    }
    basic_string& replace(size_type pos, size_type n, const TChar* s, size_type count)
    {
        storage::replace(pos, n, s, count);
        return *this;
    }
    template<typename It, typename InputIt, typename = EnableIfOwnIterator<It>, typename = EnableIfNotIntegral<InputIt>>
    basic_string& replace(It first, It last, InputIt first2, InputIt last2)
    {
        const size_type pos = Position(first);
        storage::replace(pos, static_cast<size_type>(last - first), nullptr,
                         static_cast<size_type>(std::distance(first2, last2)));
        Copy(this->owned_data() + pos, first2, last2);
        return *this;
    }

    // Substrings: fresh storage of exactly the part's length.
    basic_string substr(size_type pos = 0, size_type n = npos) const { return basic_string(*this, pos, n); }
    basic_string substr(size_type pos, size_type n, const MemLabelId& label) const
    {
        return basic_string(*this, pos, n, label);
    }

    // Element access. The mutable forms first give an external string
    // storage of its own, so that no write reaches external characters.
    iterator begin()
    {
        this->make_owned();
        return this->owned_data();
    }
    iterator end()
    {
        this->make_owned();
        return this->owned_data() + size();
    }
    const_iterator begin() const { return c_str(); }
    const_iterator end() const { return c_str() + size(); }
    const_iterator cbegin() const { return c_str(); }
    const_iterator cend() const { return c_str() + size(); }
    reference at(size_type i)
    {
        Assert(i <= size());
        return begin()[i];
    }
    const_reference at(size_type i) const
    {
        Assert(i <= size());
        return c_str()[i];
    }
    reference front() { return begin()[0]; }
    const_reference front() const { return c_str()[0]; }
    reference back()
    {
        Assert(size() != 0);
        return begin()[size() - 1];
    }
    const_reference back() const
    {
        Assert(size() != 0);
        return c_str()[size() - 1];
    }

    // Comparison. Characters compare as unsigned values; the value is the
    // first difference, else the difference of the lengths.
    int compare(const basic_string& str) const
    {
        return string_detail::CompareRanges(c_str(), size(), str.c_str(), str.size());
    }
    // Walks both texts together up to the first null of either; the sizes
    // are not consulted, so s is never measured.
    int compare(const TChar* s) const
    {
        const TChar* a = c_str();
        for (;; ++a, ++s)
        {
            if (*a != *s)
                return string_detail::Difference(*a, *s);
            if (*a == 0)
                return 0;
        }
    }
    int compare(size_type pos, size_type n, const basic_string& str) const
    {
        return string_detail::CompareRanges(c_str() + pos, Clip(*this, pos, n), str.c_str(), str.size());
    }
    // The part against a null-terminated s: a null of s meets a character
    // of the part (positive); when the whole part matches, minus the
    // character of s that follows.
    int compare(size_type pos, size_type n, const TChar* s) const
    {
        const size_type count = Clip(*this, pos, n);
        const TChar* a = c_str() + pos;
        for (size_type i = 0; i < count; ++i)
        {
            if (a[i] != s[i])
                return string_detail::Difference(a[i], s[i]);
            if (s[i] == 0)
                return 0; // the part holds a null exactly where s ends
        }
        return string_detail::Difference(TChar(0), s[count]);
    }
    int compare(size_type pos, size_type n, const TChar* s, size_type slen) const
    {
        return string_detail::CompareRanges(c_str() + pos, Clip(*this, pos, n), s, slen);
    }

    // Forward searches.
    size_type find(TChar c, size_type pos = 0) const
    {
        if (pos >= size())
            return npos;
        const TChar* hit = string_detail::Find(c_str() + pos, size() - pos, c);
        return hit != nullptr ? static_cast<size_type>(hit - c_str()) : npos;
    }
    // Candidates are located by the needle's first character alone; no
    // character past the end of the string is read, whatever n is.
    size_type find(const TChar* s, size_type pos, size_type n) const
    {
        if (n == 0)
            return pos;
        const size_type length = size();
        if (pos > length || n > length - pos)
            return npos;
        const TChar* data = c_str();
        const TChar* p = data + pos;
        const TChar* const lastStart = data + (length - n);
        while (p <= lastStart)
        {
            p = string_detail::Find(p, static_cast<size_type>(lastStart - p) + 1, s[0]);
            if (p == nullptr)
                return npos;
            if (string_detail::Equal(p + 1, s + 1, n - 1))
                return static_cast<size_type>(p - data);
            ++p;
        }
        return npos;
    }
    size_type find(const TChar* s, size_type pos = 0) const { return find(s, pos, Length(s)); }
    size_type find(const basic_string& str, size_type pos = 0) const { return find(str.c_str(), pos, str.size()); }

    size_type find_first_of(TChar c, size_type pos = 0) const { return find(c, pos); }
    size_type find_first_of(const TChar* set, size_type pos = 0) const
    {
        const TChar* data = c_str();
        for (size_type i = pos; i < size(); ++i)
            if (string_detail::InSet(set, data[i]))
                return i;
        return npos;
    }
    size_type find_first_of(const basic_string& set, size_type pos = 0) const
    {
        return find_first_of(set.c_str(), pos);
    }
    size_type find_first_not_of(TChar c, size_type pos = 0) const
    {
        const TChar* data = c_str();
        for (size_type i = pos; i < size(); ++i)
            if (data[i] != c)
                return i;
        return npos;
    }
    size_type find_first_not_of(const TChar* set, size_type pos = 0) const
    {
        const TChar* data = c_str();
        for (size_type i = pos; i < size(); ++i)
            if (!string_detail::InSet(set, data[i]))
                return i;
        return npos;
    }
    size_type find_first_not_of(const basic_string& set, size_type pos = 0) const
    {
        return find_first_not_of(set.c_str(), pos);
    }

    // Backward searches: a start beyond the last possible one is lowered to it.
    size_type rfind(TChar c, size_type pos = npos) const { return find_last_of(c, pos); }
    size_type rfind(const TChar* s, size_type pos = npos) const { return ReverseFind(s, pos, Length(s)); }
    size_type rfind(const basic_string& str, size_type pos = npos) const
    {
        return ReverseFind(str.c_str(), pos, str.size());
    }
    size_type find_last_of(TChar c, size_type pos = npos) const
    {
        const TChar* data = c_str();
        for (size_type i = LastStart(pos); i != npos; --i)
            if (data[i] == c)
                return i;
        return npos;
    }
    size_type find_last_of(const TChar* set, size_type pos = npos) const
    {
        const TChar* data = c_str();
        for (size_type i = LastStart(pos); i != npos; --i)
            if (string_detail::InSet(set, data[i]))
                return i;
        return npos;
    }
    size_type find_last_of(const basic_string& set, size_type pos = npos) const
    {
        return find_last_of(set.c_str(), pos);
    }
    size_type find_last_not_of(TChar c, size_type pos = npos) const
    {
        const TChar* data = c_str();
        for (size_type i = LastStart(pos); i != npos; --i)
            if (data[i] != c)
                return i;
        return npos;
    }
    size_type find_last_not_of(const TChar* set, size_type pos = npos) const
    {
        const TChar* data = c_str();
        for (size_type i = LastStart(pos); i != npos; --i)
            if (!string_detail::InSet(set, data[i]))
                return i;
        return npos;
    }
    size_type find_last_not_of(const basic_string& set, size_type pos = npos) const
    {
        return find_last_not_of(set.c_str(), pos);
    }

private:
    static size_type Length(const TChar* s) { return string_detail::Length(s); }
    static size_type Clip(const basic_string& str, size_type pos, size_type n)
    {
        AssertMsg(pos <= str.size(), "a string position past the end of the string");
        const size_type rest = str.size() - pos;
        return n < rest ? n : rest;
    }
    size_type Position(const TChar* it) const { return static_cast<size_type>(it - c_str()); }
    size_type Position(const_iterator it) const { return static_cast<size_type>(it - cbegin()); }
    static void Fill(TChar* dst, size_type n, TChar c)
    {
        if constexpr (sizeof(TChar) == 1)
            memset(dst, static_cast<unsigned char>(c), n);
        else
            for (size_type i = 0; i < n; ++i)
                dst[i] = c;
    }
    template<typename InputIt>
    static void Copy(TChar* dst, InputIt first, InputIt last)
    {
        for (; first != last; ++first, ++dst)
            *dst = static_cast<TChar>(*first);
    }
    // Where a backward search starts; npos for an empty string.
    size_type LastStart(size_type pos) const
    {
        if (size() == 0)
            return npos;
        return pos < size() - 1 ? pos : size() - 1;
    }
    size_type ReverseFind(const TChar* s, size_type pos, size_type n) const
    {
        const size_type length = size();
        if (n == 0)
            return pos < length ? pos : length;
        if (n > length)
            return npos;
        const TChar* data = c_str();
        for (size_type i = pos < length - n ? pos : length - n; i != npos; --i)
            if (data[i] == s[0] && string_detail::Equal(data + i, s, n))
                return i;
        return npos;
    }
};

// Equality: sizes first, then the characters.
template<typename TChar>
inline bool operator==(const basic_string<TChar>& a, const basic_string<TChar>& b)
{
    return a.size() == b.size() && string_detail::Equal(a.c_str(), b.c_str(), a.size());
}
// With a C string: the null-terminated walk of compare, which ends at the
// first null of either side.
template<typename TChar>
inline bool operator==(const basic_string<TChar>& a, const TChar* s)
{
    return a.compare(s) == 0;
}
template<typename TChar>
inline bool operator==(const TChar* s, const basic_string<TChar>& a)
{
    return a.compare(s) == 0;
}
template<typename TChar>
inline bool operator!=(const basic_string<TChar>& a, const basic_string<TChar>& b)
{
    return !(a == b);
}
template<typename TChar>
inline bool operator!=(const basic_string<TChar>& a, const TChar* s)
{
    return !(a == s);
}
template<typename TChar>
inline bool operator!=(const TChar* s, const basic_string<TChar>& a)
{
    return !(s == a);
}
template<typename TChar>
inline bool operator<(const basic_string<TChar>& a, const basic_string<TChar>& b)
{
    return a.compare(b) < 0;
}
template<typename TChar>
inline bool operator>(const basic_string<TChar>& a, const basic_string<TChar>& b)
{
    return a.compare(b) > 0;
}

// Concatenation: the result takes the label of the string operand (the left
// one when both are strings) and is allocated at most once.
template<typename TChar>
inline basic_string<TChar> operator+(const basic_string<TChar>& lhs, const basic_string<TChar>& rhs)
{
    basic_string<TChar> result(lhs.get_memory_label());
    result.reserve(lhs.size() + rhs.size());
    result.assign(lhs);
    result.append(rhs);
    return result;
}
template<typename TChar>
inline basic_string<TChar> operator+(const basic_string<TChar>& lhs, const TChar* rhs)
{
    const size_t length = string_detail::Length(rhs);
    basic_string<TChar> result(lhs.get_memory_label());
    result.reserve(lhs.size() + length);
    result.assign(lhs);
    result.append(rhs, length);
    return result;
}
template<typename TChar>
inline basic_string<TChar> operator+(const TChar* lhs, const basic_string<TChar>& rhs)
{
    const size_t length = string_detail::Length(lhs);
    basic_string<TChar> result(rhs.get_memory_label());
    result.reserve(length + rhs.size());
    result.assign(lhs, length);
    result.append(rhs);
    return result;
}
template<typename TChar>
inline basic_string<TChar> operator+(const basic_string<TChar>& lhs, TChar rhs)
{
    basic_string<TChar> result(lhs);
    result.push_back(rhs);
    return result;
}
template<typename TChar>
inline basic_string<TChar> operator+(TChar lhs, const basic_string<TChar>& rhs)
{
    basic_string<TChar> result(rhs.get_memory_label());
    result.reserve(1 + rhs.size());
    result = lhs;
    result.append(rhs);
    return result;
}

// Writes the characters, embedded nulls included.
std::ostream& operator<<(std::ostream& stream, const string& text);
// A wide string on a narrow stream: each character's low 8 bits, with no
// encoding conversion, gathered in a temporary so the stream sees one write.
std::ostream& operator<<(std::ostream& stream, const wstring& text);

// A string whose default label is fixed by the type, without an allocation
// root; containers use it where every string they hold carries one label.
template<MemLabelIdentifier kLabelIdentifier>
class string_with_label : public string
{
public:
    static constexpr MemLabelId kLabel = {kNoRoot, kLabelIdentifier};

    string_with_label() : string(kLabel) {}
    string_with_label(const char* s) : string(s, kLabel) {}
    string_with_label(const char* s, size_type n) : string(s, n, kLabel) {}
    string_with_label(size_type n, char c) : string(kLabel) { assign(n, c); }
    template<typename InputIt, typename = typename std::enable_if<!std::is_integral<InputIt>::value>::type>
    string_with_label(InputIt first, InputIt last) : string(kLabel)
    {
        append(first, last);
    }
    string_with_label(const string_with_label& other) : string(other, kLabel) {}
    string_with_label(const string& other) : string(other, kLabel) {}
    string_with_label(const string& other, size_type pos, size_type n = npos) : string(other, pos, n, kLabel) {}

    using string::operator=;
    string_with_label& operator=(const string_with_label& other)
    {
        string::operator=(other);
        return *this;
    }
};
} // namespace core
