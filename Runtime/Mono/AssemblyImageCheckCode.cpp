#include "Runtime/Mono/AssemblyImageCheckCode.h"

#include <cstring>

#include "Runtime/Utilities/Format.h"

namespace
{
// What follows an opcode. The kinds from kBranch1 on have operands that
// the decoder checks; the ones before it are skipped by their size.
enum OperandKind : uint8_t
{
    kUndefinedOpcode, // no instruction has this opcode
    kNoOperand,
    kOperand1, // int8, unsigned int8 (ldarg.s, unaligned.)
    kOperand2, // unsigned int16 (ldarg, ldloc)
    kOperand4, // int32, float32
    kOperand8, // int64, float64
    kBranch1,
    kBranch4,
    kSwitch, // unsigned int32 count, then count int32 targets
    kFieldToken,
    kMethodToken,
    kTypeToken,
    kMemberToken, // ldtoken: a field, method or type
    kSignatureToken,
    kStringToken,
};

const uint8_t kTwoBytePrefix = 0xFE;

struct OpcodeTable
{
    OperandKind oneByte[256];
    OperandKind twoByte[256]; // after kTwoBytePrefix

    constexpr OpcodeTable() : oneByte(), twoByte()
    {
        // Every entry starts undefined (0); the defined ranges follow.
        for (int op = 0x00; op <= 0x0D; ++op) // nop .. stloc.3
            oneByte[op] = kNoOperand;
        for (int op = 0x0E; op <= 0x13; ++op) // ldarg.s .. stloc.s
            oneByte[op] = kOperand1;
        for (int op = 0x14; op <= 0x1E; ++op) // ldnull, ldc.i4.m1 .. ldc.i4.8
            oneByte[op] = kNoOperand;
        oneByte[0x1F] = kOperand1;            // ldc.i4.s
        oneByte[0x20] = kOperand4;            // ldc.i4
        oneByte[0x21] = kOperand8;            // ldc.i8
        oneByte[0x22] = kOperand4;            // ldc.r4
        oneByte[0x23] = kOperand8;            // ldc.r8
        oneByte[0x25] = kNoOperand;           // dup
        oneByte[0x26] = kNoOperand;           // pop
        oneByte[0x27] = kMethodToken;         // jmp
        oneByte[0x28] = kMethodToken;         // call
        oneByte[0x29] = kSignatureToken;      // calli
        oneByte[0x2A] = kNoOperand;           // ret
        for (int op = 0x2B; op <= 0x37; ++op) // br.s .. blt.un.s
            oneByte[op] = kBranch1;
        for (int op = 0x38; op <= 0x44; ++op) // br .. blt.un
            oneByte[op] = kBranch4;
        oneByte[0x45] = kSwitch;
        for (int op = 0x46; op <= 0x6E; ++op) // ldind.i1 .. conv.u8
            oneByte[op] = kNoOperand;
        oneByte[0x6F] = kMethodToken;         // callvirt
        oneByte[0x70] = kTypeToken;           // cpobj
        oneByte[0x71] = kTypeToken;           // ldobj
        oneByte[0x72] = kStringToken;         // ldstr
        oneByte[0x73] = kMethodToken;         // newobj
        oneByte[0x74] = kTypeToken;           // castclass
        oneByte[0x75] = kTypeToken;           // isinst
        oneByte[0x76] = kNoOperand;           // conv.r.un
        oneByte[0x79] = kTypeToken;           // unbox
        oneByte[0x7A] = kNoOperand;           // throw
        for (int op = 0x7B; op <= 0x80; ++op) // ldfld .. stsfld
            oneByte[op] = kFieldToken;
        oneByte[0x81] = kTypeToken;           // stobj
        for (int op = 0x82; op <= 0x8B; ++op) // conv.ovf.i1.un .. conv.ovf.u.un
            oneByte[op] = kNoOperand;
        oneByte[0x8C] = kTypeToken;           // box
        oneByte[0x8D] = kTypeToken;           // newarr
        oneByte[0x8E] = kNoOperand;           // ldlen
        oneByte[0x8F] = kTypeToken;           // ldelema
        for (int op = 0x90; op <= 0xA2; ++op) // ldelem.i1 .. stelem.ref
            oneByte[op] = kNoOperand;
        oneByte[0xA3] = kTypeToken;           // ldelem
        oneByte[0xA4] = kTypeToken;           // stelem
        oneByte[0xA5] = kTypeToken;           // unbox.any
        for (int op = 0xB3; op <= 0xBA; ++op) // conv.ovf.i1 .. conv.ovf.u8
            oneByte[op] = kNoOperand;
        oneByte[0xC2] = kTypeToken;           // refanyval
        oneByte[0xC3] = kNoOperand;           // ckfinite
        oneByte[0xC6] = kTypeToken;           // mkrefany
        oneByte[0xD0] = kMemberToken;         // ldtoken
        for (int op = 0xD1; op <= 0xDC; ++op) // conv.u2 .. endfinally
            oneByte[op] = kNoOperand;
        oneByte[0xDD] = kBranch4;   // leave
        oneByte[0xDE] = kBranch1;   // leave.s
        oneByte[0xDF] = kNoOperand; // stind.i
        oneByte[0xE0] = kNoOperand; // conv.u

        for (int op = 0x00; op <= 0x05; ++op) // arglist, ceq .. clt.un
            twoByte[op] = kNoOperand;
        twoByte[0x06] = kMethodToken;         // ldftn
        twoByte[0x07] = kMethodToken;         // ldvirtftn
        for (int op = 0x09; op <= 0x0E; ++op) // ldarg .. stloc
            twoByte[op] = kOperand2;
        twoByte[0x0F] = kNoOperand; // localloc
        twoByte[0x11] = kNoOperand; // endfilter
        twoByte[0x12] = kOperand1;  // unaligned.
        twoByte[0x13] = kNoOperand; // volatile.
        twoByte[0x14] = kNoOperand; // tail.
        twoByte[0x15] = kTypeToken; // initobj
        twoByte[0x16] = kTypeToken; // constrained.
        twoByte[0x17] = kNoOperand; // cpblk
        twoByte[0x18] = kNoOperand; // initblk
        twoByte[0x19] = kOperand1;  // no.
        twoByte[0x1A] = kNoOperand; // rethrow
        twoByte[0x1C] = kTypeToken; // sizeof
        twoByte[0x1D] = kNoOperand; // refanytype
        twoByte[0x1E] = kNoOperand; // readonly.
    }
};

constexpr OpcodeTable kOpcodes;

// The decoder's step for one opcode: the size of its operand beside its
// kind, so that the common instructions need no dispatch on the kind.
struct OpcodeStep
{
    uint8_t operandSize;
    OperandKind kind;
};

constexpr uint8_t OperandSize(OperandKind kind)
{
    return kind == kUndefinedOpcode || kind == kNoOperand ? 0
           : kind == kOperand1 || kind == kBranch1        ? 1
           : kind == kOperand2                            ? 2
           : kind == kOperand8                            ? 8
                                                          : 4; // 4-byte numbers, branches, tokens, the switch count
}

struct OpcodeSteps
{
    OpcodeStep oneByte[256];
    OpcodeStep twoByte[256];

    constexpr OpcodeSteps() : oneByte(), twoByte()
    {
        for (int op = 0; op < 256; ++op)
        {
            oneByte[op] = {OperandSize(kOpcodes.oneByte[op]), kOpcodes.oneByte[op]};
            twoByte[op] = {OperandSize(kOpcodes.twoByte[op]), kOpcodes.twoByte[op]};
        }
    }
};

constexpr OpcodeSteps kSteps;

// The token tables an operand kind may name, bit n for token type n.
constexpr uint64_t Bit(uint32_t tokenType)
{
    return uint64_t(1) << tokenType;
}
const uint64_t kFieldTables = Bit(kTokenField) | Bit(kTokenMemberRef);
const uint64_t kMethodTables = Bit(kTokenMethodDef) | Bit(kTokenMemberRef) | Bit(kTokenMethodSpec);
const uint64_t kTypeTables = Bit(kTokenTypeDef) | Bit(kTokenTypeRef) | Bit(kTokenTypeSpec);
const uint64_t kSignatureTables = Bit(kTokenStandAloneSig);
const uint64_t kMemberTables = kFieldTables | kMethodTables | kTypeTables;
// By operand kind, from kFieldToken to kSignatureToken.
const uint64_t kTablesOfTokenKind[] = {kFieldTables, kMethodTables, kTypeTables, kMemberTables, kSignatureTables};
static_assert(kSignatureToken - kFieldToken + 1 == sizeof(kTablesOfTokenKind) / sizeof(kTablesOfTokenKind[0]),
              "one table set per token kind");

const char* TablesTaken(uint64_t allowed)
{
    if (allowed == kFieldTables)
        return "a Field or MemberRef";
    if (allowed == kMethodTables)
        return "a MethodDef, MemberRef or MethodSpec";
    if (allowed == kTypeTables)
        return "a TypeDef, TypeRef or TypeSpec";
    if (allowed == kSignatureTables)
        return "a StandAloneSig";
    return "a field, method or type"; // kMemberTables
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

int32_t ReadI32(const uint8_t* p)
{
    int32_t value;
    const uint32_t bits = ReadU32(p);
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// Whether `token` names a row from 1 to the row count of a table in `allowed`.
bool TokenNamesRow(uint32_t token, uint64_t allowed, const MethodCodeTables& tables)
{
    const uint32_t type = token >> 24;
    const uint32_t row = token & 0xFFFFFF;
    return type < 64 && ((allowed >> type) & 1) != 0 && type < tables.tableCount && row != 0 &&
           row <= tables.rows[type];
}

core::string TokenFault(uint32_t token, uint64_t allowed, const MethodCodeTables& tables, const char* where)
{
    const uint32_t type = token >> 24;
    if (type < 64 && ((allowed >> type) & 1) != 0 && type < tables.tableCount)
        return Format("names token 0x%08x %s, whose row %u is not a row of its table (%u rows)", token, where,
                      token & 0xFFFFFF, tables.rows[type]);
    return Format("names token 0x%08x %s, which is not %s token", token, where, TablesTaken(allowed));
}

bool Refuse(core::string& what, const core::string& text)
{
    what = text;
    return false;
}

// Whether the user string at `offset` lies inside the heap with its
// compressed length prefix; 0 is the heap's empty entry, no string.
bool UserStringInside(const MethodCodeTables& tables, uint32_t offset)
{
    if (offset == 0 || offset >= tables.userStringsSize)
        return false;
    return CompressedLengthInside(tables.userStrings + offset, tables.userStringsSize - offset);
}
} // namespace

bool CompressedLengthInside(const uint8_t* at, uint32_t room)
{
    if (room == 0)
        return false;
    uint32_t prefix = 0, length = 0;
    if ((at[0] & 0x80) == 0)
    {
        prefix = 1;
        length = at[0];
    }
    else if ((at[0] & 0xC0) == 0x80)
    {
        prefix = 2;
        if (room < prefix)
            return false;
        length = (static_cast<uint32_t>(at[0] & 0x3F) << 8) | at[1];
    }
    else if ((at[0] & 0xE0) == 0xC0)
    {
        prefix = 4;
        if (room < prefix)
            return false;
        length = (static_cast<uint32_t>(at[0] & 0x1F) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
                 (static_cast<uint32_t>(at[2]) << 8) | at[3];
    }
    else
        return false;
    return length <= room - prefix;
}

bool CheckMethodCode(const uint8_t* code, uint32_t size, const MethodCodeTables& tables, MethodCodeScratch& scratch,
                     core::string& what)
{
    if (scratch.starts.size() < static_cast<size_t>(size) + 1)
        scratch.starts.resize(static_cast<size_t>(size) + 1);
    scratch.codeSize = size;
    scratch.branches.clear();
    uint8_t* starts = scratch.starts.data();
    memset(starts, 0, static_cast<size_t>(size) + 1);
    uint32_t at = 0;
    while (at < size)
    {
        const uint32_t start = at;
        starts[start] = 1;
        const uint8_t first = code[at];
        OpcodeStep step = kSteps.oneByte[first];
        at += 1;
        if (first == kTwoBytePrefix)
        {
            if (at == size)
                return Refuse(what, Format("ends inside the two-byte opcode at IL offset 0x%x", start));
            step = kSteps.twoByte[code[at]];
            at += 1;
        }
        if (step.kind == kUndefinedOpcode)
        {
            if (first == kTwoBytePrefix)
                return Refuse(
                    what, Format("holds the undefined opcode 0xfe 0x%02x at IL offset 0x%x", code[start + 1], start));
            return Refuse(what, Format("holds the undefined opcode 0x%02x at IL offset 0x%x", first, start));
        }
        if (size - at < step.operandSize)
            return Refuse(what, Format("holds at IL offset 0x%x an instruction whose %u-byte operand runs past the "
                                       "code's %u bytes",
                                       start, step.operandSize, size));
        const uint8_t* value = code + at;
        at += step.operandSize;
        if (step.kind < kBranch1)
            continue;
        if (step.kind >= kFieldToken && step.kind <= kSignatureToken)
        {
            const uint64_t allowed = kTablesOfTokenKind[step.kind - kFieldToken];
            const uint32_t token = ReadU32(value);
            if (!TokenNamesRow(token, allowed, tables))
                return Refuse(what, TokenFault(token, allowed, tables, Format("at IL offset 0x%x", start).c_str()));
            continue;
        }
        switch (step.kind)
        {
            case kBranch1:
                scratch.branches.emplace_back(start, static_cast<int64_t>(at) + static_cast<int8_t>(value[0]));
                continue;
            case kBranch4:
                scratch.branches.emplace_back(start, static_cast<int64_t>(at) + ReadI32(value));
                continue;
            case kSwitch:
            {
                const uint32_t count = ReadU32(value);
                if ((size - at) / 4 < count)
                    return Refuse(what, Format("holds at IL offset 0x%x a switch of %u targets running past the "
                                               "code's %u bytes",
                                               start, count, size));
                const uint8_t* targets = code + at;
                at += count * 4;
                for (uint32_t i = 0; i < count; ++i)
                    scratch.branches.emplace_back(start, static_cast<int64_t>(at) + ReadI32(targets + i * 4));
                continue;
            }
            case kStringToken:
            {
                const uint32_t token = ReadU32(value);
                if ((token >> 24) != kTokenUserString || !UserStringInside(tables, token & 0xFFFFFF))
                    return Refuse(what, Format("names token 0x%08x at IL offset 0x%x, which is no user string inside "
                                               "the '#US' heap's %u bytes",
                                               token, start, tables.userStringsSize));
                continue;
            }
            default:
                continue;
        }
    }
    starts[size] = 1;
    for (const auto& branch : scratch.branches)
    {
        if (branch.second < 0 || branch.second >= static_cast<int64_t>(size))
            return Refuse(what, Format("branches from IL offset 0x%x to %lld, outside its %u bytes of code",
                                       branch.first, static_cast<long long>(branch.second), size));
        if (starts[branch.second] == 0)
            return Refuse(what, Format("branches from IL offset 0x%x to 0x%x, inside another instruction", branch.first,
                                       static_cast<uint32_t>(branch.second)));
    }
    return true;
}

bool CheckTypeToken(uint32_t token, const MethodCodeTables& tables, const char* where, core::string& what)
{
    if (TokenNamesRow(token, kTypeTables, tables))
        return true;
    what = TokenFault(token, kTypeTables, tables, where);
    return false;
}
