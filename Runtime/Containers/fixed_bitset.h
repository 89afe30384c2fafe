#pragma once

#include <cstddef>
#include <type_traits>

#include "Runtime/Logging/Assertions.h"

// A bit set whose size and word type are fixed when it is declared: a plain
// value that copies, compares and sorts like an unsigned number whose digits
// are its bits, bit N - 1 the most significant. Bit i is bit (i % B) of word
// (i / B), B being the bits of one word. Bits at or above N stay 0.
template<int N, typename W = unsigned int>
class fixed_bitset
{
    static_assert(N > 0, "a bit set holds at least one bit");
    static_assert(std::is_integral<W>::value && std::is_unsigned<W>::value, "words are unsigned integers");

public:
    enum
    {
        kBitCount = N,
        kBitsPerWord = 8 * sizeof(W),
        kWordCount = (N + kBitsPerWord - 1) / kBitsPerWord
    };

    typedef W word_type;

    fixed_bitset() : m_Words() {}

    bool test(int i) const
    {
        Assert(i >= 0 && i < N);
        return ((m_Words[i / kBitsPerWord] >> (i % kBitsPerWord)) & 1u) != 0;
    }

    // A bit at or above N would break the promise that those stay 0.
    void set(int i, bool value)
    {
        Assert(i >= 0 && i < N);
        const W mask = static_cast<W>(W(1) << (i % kBitsPerWord));
        W& word = m_Words[i / kBitsPerWord];
        word = value ? static_cast<W>(word | mask) : static_cast<W>(word & ~mask);
    }

    bool any() const
    {
        for (int i = 0; i < kWordCount; ++i)
            if (m_Words[i] != 0)
                return true;
        return false;
    }

    W word(int index) const
    {
        Assert(index >= 0 && index < kWordCount);
        return m_Words[index];
    }

    fixed_bitset operator|(const fixed_bitset& other) const
    {
        fixed_bitset result;
        for (int i = 0; i < kWordCount; ++i)
            result.m_Words[i] = static_cast<W>(m_Words[i] | other.m_Words[i]);
        return result;
    }

    fixed_bitset operator&(const fixed_bitset& other) const
    {
        fixed_bitset result;
        for (int i = 0; i < kWordCount; ++i)
            result.m_Words[i] = static_cast<W>(m_Words[i] & other.m_Words[i]);
        return result;
    }

    fixed_bitset operator^(const fixed_bitset& other) const
    {
        fixed_bitset result;
        for (int i = 0; i < kWordCount; ++i)
            result.m_Words[i] = static_cast<W>(m_Words[i] ^ other.m_Words[i]);
        return result;
    }

    // The last word is the most significant; the first word decides only
    // when all others are equal.
    bool operator<(const fixed_bitset& other) const
    {
        for (int i = kWordCount - 1; i >= 0; --i)
            if (m_Words[i] != other.m_Words[i])
                return m_Words[i] < other.m_Words[i];
        return false;
    }

    bool operator==(const fixed_bitset& other) const
    {
        for (int i = 0; i < kWordCount; ++i)
            if (m_Words[i] != other.m_Words[i])
                return false;
        return true;
    }
    bool operator!=(const fixed_bitset& other) const { return !(*this == other); }

    // The words as the array the transfer classes read and write in place,
    // without allocating. A stored array longer than the bit set fills only
    // the bit set's words.
    class WordArray
    {
    public:
        typedef W value_type;
        typedef W* iterator;
        typedef const W* const_iterator;

        explicit WordArray(W* words) : m_Words(words), m_Size(kWordCount) {}

        size_t size() const { return m_Size; }
        bool empty() const { return m_Size == 0; }
        W* data() { return m_Words; }
        const W* data() const { return m_Words; }
        iterator begin() { return m_Words; }
        iterator end() { return m_Words + m_Size; }
        const_iterator begin() const { return m_Words; }
        const_iterator end() const { return m_Words + m_Size; }
        W& operator[](size_t i) { return m_Words[i]; }
        const W& operator[](size_t i) const { return m_Words[i]; }

        // Words beyond a shorter stored array read as 0.
        void resize(size_t count)
        {
            m_Size = count < static_cast<size_t>(kWordCount) ? count : static_cast<size_t>(kWordCount);
            for (size_t i = m_Size; i < static_cast<size_t>(kWordCount); ++i)
                m_Words[i] = 0;
        }

    private:
        W* m_Words;
        size_t m_Size;
    };

    static const char* GetTypeString() { return "fixed_bitset"; }

    // An array of the words (32-bit count, then the elements "data" of the
    // word type), then the stream aligned to 4 bytes.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        WordArray words(m_Words);
        transfer.Transfer(words, "Array");
        transfer.Align();
        ClearUnusedBits();
    }

private:
    // Keeps bits at or above N clear whatever a stored array held.
    void ClearUnusedBits()
    {
        const int used = N % kBitsPerWord;
        if (used != 0)
            m_Words[kWordCount - 1] = static_cast<W>(m_Words[kWordCount - 1] & ((W(1) << used) - 1));
    }

    W m_Words[kWordCount];
};
static_assert(sizeof(fixed_bitset<48, unsigned short>) == 6, "a bit set is its words alone: three for 48 bits");
static_assert(sizeof(fixed_bitset<49, unsigned short>) == 8 && fixed_bitset<49, unsigned short>::kWordCount == 4,
              "one bit past a word boundary takes a whole further word");
static_assert(sizeof(fixed_bitset<24, unsigned int>) == 4, "a bit set is its words alone: one for 24 bits");
