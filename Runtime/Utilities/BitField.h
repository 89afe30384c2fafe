#pragma once

#include <cstdint>

// A 32-bit set of flags (layer masks), serialized as "m_Bits".
struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Bits, "m_Bits");
    }
};
