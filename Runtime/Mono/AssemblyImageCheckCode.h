#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"

// The IL of one method body, decoded with the CLI opcode table before the
// runtime's JIT sees it. The JIT trusts what it decodes: an operand past the
// code is read past the body, a branch into another instruction or past the
// end trips its own aborts, and a token of the wrong table (a field load
// naming a TypeDef, a call naming row 0x7fffff) aborts inside the class
// loader. So every instruction is decoded once:
//
//   the opcode defined (one byte, or 0xFE and a second byte), its operand
//   inside the code, every branch and switch target an instruction start
//   inside the code, every token of a table its opcode takes (fields:
//   Field, MemberRef; methods: MethodDef, MemberRef, MethodSpec; types:
//   TypeDef, TypeRef, TypeSpec; ldtoken any of these; calli a
//   StandAloneSig) naming a row from 1 to the table's row count, and every
//   ldstr naming a user string whose length prefix and length lie inside
//   the '#US' heap.
//
// What it does not judge is what the code computes (stack depths, types,
// local and argument numbers): the runtime reports those as invalid
// programs without aborting.
// Pure functions over bytes; any thread, one MethodCodeScratch each.

// Token types: a token's top byte.
const uint32_t kTokenTypeRef = 0x01;
const uint32_t kTokenTypeDef = 0x02;
const uint32_t kTokenField = 0x04;
const uint32_t kTokenMethodDef = 0x06;
const uint32_t kTokenMemberRef = 0x0A;
const uint32_t kTokenStandAloneSig = 0x11;
const uint32_t kTokenTypeSpec = 0x1B;
const uint32_t kTokenMethodSpec = 0x2B;
const uint32_t kTokenUserString = 0x70;

// What the tokens of a body may name: the row counts of the metadata
// tables, by table number (a token's top byte), and the '#US' heap.
struct MethodCodeTables
{
    const uint32_t* rows; // as many as the schema has tables
    uint32_t tableCount;
    const uint8_t* userStrings; // null, size 0 where the image has no '#US'
    uint32_t userStringsSize;
};

// Buffers reused from body to body, so that the walk over an image's
// methods allocates only for its largest body.
struct MethodCodeScratch
{
    uint32_t codeSize = 0;                              // of the code last decoded
    std::vector<uint8_t> starts;                        // [0, codeSize]: 1 at each instruction start and the end
    std::vector<std::pair<uint32_t, int64_t>> branches; // from, to
    core::string what;                                  // for the callers' refusals, made once
};

// Decodes `code` of `size` bytes. True when every instruction passes; then
// scratch.starts marks the instruction starts for IsInstructionBoundary.
// False sets `what` to the fault and its IL offset, a phrase that follows
// "the code of method N ...", for example "holds the undefined opcode 0xa6
// at IL offset 0x1c".
bool CheckMethodCode(const uint8_t* code, uint32_t size, const MethodCodeTables& tables, MethodCodeScratch& scratch,
                     core::string& what);

// Whether `offset` is an instruction start of the code that CheckMethodCode
// last passed with this scratch, or its end.
inline bool IsInstructionBoundary(const MethodCodeScratch& scratch, uint64_t offset)
{
    return offset <= scratch.codeSize && scratch.starts[offset] != 0;
}

// Whether the compressed length prefix at `at` (1, 2 or 4 bytes, as the
// blob and user-string heaps write them) and the bytes it counts fit in the
// `room` bytes from `at`.
bool CompressedLengthInside(const uint8_t* at, uint32_t room);

// Whether `token` names a row of TypeDef, TypeRef or TypeSpec, as an
// exception clause's class does; false sets `what` to a phrase like
// CheckMethodCode's, with `where` (say "in exception clause 2") after the
// token.
bool CheckTypeToken(uint32_t token, const MethodCodeTables& tables, const char* where, core::string& what);
