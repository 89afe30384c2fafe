#include "Runtime/Mono/AssemblyImageCheck.h"

#include <cstring>

#include "Runtime/Mono/AssemblyImageCheckCode.h"

#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/VirtualFileSystem/LocalFileKind.h"

namespace
{
// --- The PE/COFF layout --------------------------------------------------------------
const uint32_t kDosHeaderSize = 64;
const uint32_t kDosNewHeaderOffsetAt = 0x3C; // e_lfanew
const uint32_t kPeSignatureSize = 4;
const uint32_t kCoffHeaderSize = 20;
const uint32_t kCoffSectionCountAt = 2;
const uint32_t kCoffOptionalHeaderSizeAt = 16;
const uint16_t kOptionalMagicPe32 = 0x10B;
const uint16_t kOptionalMagicPe32Plus = 0x20B;
const uint32_t kPe32DirectoryCountAt = 92;
const uint32_t kPe32PlusDirectoryCountAt = 108;
const uint32_t kDataDirectorySize = 8;
const uint32_t kCliHeaderDirectoryIndex = 14;
const uint32_t kSectionHeaderSize = 40;
const uint32_t kSectionVirtualAddressAt = 12;
const uint32_t kSectionRawSizeAt = 16;
const uint32_t kSectionRawPointerAt = 20;

// --- The CLI header and the metadata -------------------------------------------------
const uint32_t kCliHeaderSize = 72;
const uint32_t kCliMetadataDirectoryAt = 8;
const uint32_t kMetadataSignature = 0x424A5342; // "BSJB" little-endian
const uint32_t kMetadataVersionLengthAt = 12;
const uint32_t kMetadataVersionAt = 16;
const uint32_t kMetadataMaxVersionLength = 256; // 255 characters with the NUL, rounded up to 4
const uint32_t kStreamNameMaxLength = 32;       // characters, without the NUL

// --- The tables stream ---------------------------------------------------------------
const uint32_t kTablesHeaderSize = 24; // up to and including the sorted mask
const uint32_t kTablesHeapSizesAt = 6;
const uint32_t kTablesValidMaskAt = 8;
const uint8_t kHeapStringsWide = 0x01;
const uint8_t kHeapGuidWide = 0x02;
const uint8_t kHeapBlobWide = 0x04;
const uint8_t kHeapExtraData = 0x40; // four more bytes after the row counts
// Bits that mark edit-and-continue deltas; they change no layout.
const uint8_t kHeapDeltaMarks = 0x20 | 0x80;
const uint8_t kHeapKnownFlags = kHeapStringsWide | kHeapGuidWide | kHeapBlobWide | kHeapExtraData | kHeapDeltaMarks;
const uint32_t kMaxTokenRows = 0xFFFFFF; // a token's 24-bit row index

enum TableId : uint8_t
{
    kModule = 0x00,
    kTypeRef,
    kTypeDef,
    kFieldPtr,
    kField,
    kMethodPtr,
    kMethodDef,
    kParamPtr,
    kParam,
    kInterfaceImpl,
    kMemberRef,
    kConstant,
    kCustomAttribute,
    kFieldMarshal,
    kDeclSecurity,
    kClassLayout,
    kFieldLayout,
    kStandAloneSig,
    kEventMap,
    kEventPtr,
    kEvent,
    kPropertyMap,
    kPropertyPtr,
    kProperty,
    kMethodSemantics,
    kMethodImpl,
    kModuleRef,
    kTypeSpec,
    kImplMap,
    kFieldRVA,
    kEncLog,
    kEncMap,
    kAssembly,
    kAssemblyProcessor,
    kAssemblyOS,
    kAssemblyRef,
    kAssemblyRefProcessor,
    kAssemblyRefOS,
    kFile,
    kExportedType,
    kManifestResource,
    kNestedClass,
    kGenericParam,
    kMethodSpec,
    kGenericParamConstraint,
    kTableCount
};

const char* const kTableNames[kTableCount] = {"Module",
                                              "TypeRef",
                                              "TypeDef",
                                              "FieldPtr",
                                              "Field",
                                              "MethodPtr",
                                              "MethodDef",
                                              "ParamPtr",
                                              "Param",
                                              "InterfaceImpl",
                                              "MemberRef",
                                              "Constant",
                                              "CustomAttribute",
                                              "FieldMarshal",
                                              "DeclSecurity",
                                              "ClassLayout",
                                              "FieldLayout",
                                              "StandAloneSig",
                                              "EventMap",
                                              "EventPtr",
                                              "Event",
                                              "PropertyMap",
                                              "PropertyPtr",
                                              "Property",
                                              "MethodSemantics",
                                              "MethodImpl",
                                              "ModuleRef",
                                              "TypeSpec",
                                              "ImplMap",
                                              "FieldRVA",
                                              "EncLog",
                                              "EncMap",
                                              "Assembly",
                                              "AssemblyProcessor",
                                              "AssemblyOS",
                                              "AssemblyRef",
                                              "AssemblyRefProcessor",
                                              "AssemblyRefOS",
                                              "File",
                                              "ExportedType",
                                              "ManifestResource",
                                              "NestedClass",
                                              "GenericParam",
                                              "MethodSpec",
                                              "GenericParamConstraint"};

// A column of the schema: a fixed width, a heap index, a table index or a
// coded index over several tables.
enum ColumnKind : uint8_t
{
    kFixed2,
    kFixed4,
    kStringIndex,
    kGuidIndex,
    kBlobIndex,
    kTableIndex, // the table in the column's argument
    kCoded,      // the coded index in the column's argument
};

enum CodedIndex : uint8_t
{
    kTypeDefOrRef,
    kHasConstant,
    kHasCustomAttribute,
    kHasFieldMarshal,
    kHasDeclSecurity,
    kMemberRefParent,
    kHasSemantics,
    kMethodDefOrRef,
    kMemberForwarded,
    kImplementation,
    kCustomAttributeType,
    kResolutionScope,
    kTypeOrMethodDef,
    kCodedIndexCount
};

// The tables a coded index can name, in tag order; kTableCount marks a
// tag that names no table.
struct CodedIndexTables
{
    uint8_t tagBits;
    uint8_t count;
    uint8_t tables[24];
};

const CodedIndexTables kCodedIndexes[kCodedIndexCount] = {
    {2, 3, {kTypeDef, kTypeRef, kTypeSpec}},
    {2, 3, {kField, kParam, kProperty}},
    {5, 22, {kMethodDef,        kField,        kTypeRef,
             kTypeDef,          kParam,        kInterfaceImpl,
             kMemberRef,        kModule,       kDeclSecurity,
             kProperty,         kEvent,        kStandAloneSig,
             kModuleRef,        kTypeSpec,     kAssembly,
             kAssemblyRef,      kFile,         kExportedType,
             kManifestResource, kGenericParam, kGenericParamConstraint,
             kMethodSpec}},
    {1, 2, {kField, kParam}},
    {2, 3, {kTypeDef, kMethodDef, kAssembly}},
    {3, 5, {kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec}},
    {1, 2, {kEvent, kProperty}},
    {1, 2, {kMethodDef, kMemberRef}},
    {1, 2, {kField, kMethodDef}},
    {2, 3, {kFile, kAssemblyRef, kExportedType}},
    {3, 5, {kTableCount, kTableCount, kMethodDef, kMemberRef, kTableCount}},
    {2, 4, {kModule, kModuleRef, kAssemblyRef, kTypeRef}},
    {1, 2, {kTypeDef, kMethodDef}},
};

struct Column
{
    ColumnKind kind;
    uint8_t argument;
};

const size_t kMaxColumns = 9;
struct TableSchema
{
    uint8_t count;
    Column columns[kMaxColumns];
};

constexpr Column C2 = {kFixed2, 0};
constexpr Column C4 = {kFixed4, 0};
constexpr Column Str = {kStringIndex, 0};
constexpr Column Guid = {kGuidIndex, 0};
constexpr Column Blob = {kBlobIndex, 0};
constexpr Column Idx(TableId table)
{
    return {kTableIndex, table};
}
constexpr Column Coded(CodedIndex index)
{
    return {kCoded, index};
}
const TableSchema kSchema[kTableCount] = {
    {5, {C2, Str, Guid, Guid, Guid}},                                        // Module
    {3, {Coded(kResolutionScope), Str, Str}},                                // TypeRef
    {6, {C4, Str, Str, Coded(kTypeDefOrRef), Idx(kField), Idx(kMethodDef)}}, // TypeDef
    {1, {Idx(kField)}},                                                      // FieldPtr
    {3, {C2, Str, Blob}},                                                    // Field
    {1, {Idx(kMethodDef)}},                                                  // MethodPtr
    {6, {C4, C2, C2, Str, Blob, Idx(kParam)}},                               // MethodDef
    {1, {Idx(kParam)}},                                                      // ParamPtr
    {3, {C2, C2, Str}},                                                      // Param
    {2, {Idx(kTypeDef), Coded(kTypeDefOrRef)}},                              // InterfaceImpl
    {3, {Coded(kMemberRefParent), Str, Blob}},                               // MemberRef
    {3, {C2, Coded(kHasConstant), Blob}},                                    // Constant (type byte + pad)
    {3, {Coded(kHasCustomAttribute), Coded(kCustomAttributeType), Blob}},    // CustomAttribute
    {2, {Coded(kHasFieldMarshal), Blob}},                                    // FieldMarshal
    {3, {C2, Coded(kHasDeclSecurity), Blob}},                                // DeclSecurity
    {3, {C2, C4, Idx(kTypeDef)}},                                            // ClassLayout
    {2, {C4, Idx(kField)}},                                                  // FieldLayout
    {1, {Blob}},                                                             // StandAloneSig
    {2, {Idx(kTypeDef), Idx(kEvent)}},                                       // EventMap
    {1, {Idx(kEvent)}},                                                      // EventPtr
    {3, {C2, Str, Coded(kTypeDefOrRef)}},                                    // Event
    {2, {Idx(kTypeDef), Idx(kProperty)}},                                    // PropertyMap
    {1, {Idx(kProperty)}},                                                   // PropertyPtr
    {3, {C2, Str, Blob}},                                                    // Property
    {3, {C2, Idx(kMethodDef), Coded(kHasSemantics)}},                        // MethodSemantics
    {3, {Idx(kTypeDef), Coded(kMethodDefOrRef), Coded(kMethodDefOrRef)}},    // MethodImpl
    {1, {Str}},                                                              // ModuleRef
    {1, {Blob}},                                                             // TypeSpec
    {4, {C2, Coded(kMemberForwarded), Str, Idx(kModuleRef)}},                // ImplMap
    {2, {C4, Idx(kField)}},                                                  // FieldRVA
    {2, {C4, C4}},                                                           // EncLog
    {1, {C4}},                                                               // EncMap
    {9, {C4, C2, C2, C2, C2, C4, Blob, Str, Str}},                           // Assembly
    {1, {C4}},                                                               // AssemblyProcessor
    {3, {C4, C4, C4}},                                                       // AssemblyOS
    {9, {C2, C2, C2, C2, C4, Blob, Str, Str, Blob}},                         // AssemblyRef
    {2, {C4, Idx(kAssemblyRef)}},                                            // AssemblyRefProcessor
    {4, {C4, C4, C4, Idx(kAssemblyRef)}},                                    // AssemblyRefOS
    {3, {C4, Str, Blob}},                                                    // File
    {5, {C4, C4, Str, Str, Coded(kImplementation)}},                         // ExportedType
    {4, {C4, C4, Str, Coded(kImplementation)}},                              // ManifestResource
    {2, {Idx(kTypeDef), Idx(kTypeDef)}},                                     // NestedClass
    {4, {C2, C2, Coded(kTypeOrMethodDef), Str}},                             // GenericParam
    {2, {Coded(kMethodDefOrRef), Blob}},                                     // MethodSpec
    {2, {Idx(kGenericParam), Coded(kTypeDefOrRef)}},                         // GenericParamConstraint
};

// --- Reading ---------------------------------------------------------------------------
uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t ReadU64(const uint8_t* p)
{
    return static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
}

// Whether [offset, offset + length) lies inside [0, limit); 64-bit sums
// of 32-bit values cannot wrap.
bool Inside(uint64_t offset, uint64_t length, uint64_t limit)
{
    return offset <= limit && length <= limit - offset;
}

// The image as the walk has bounded it so far.
struct ImageWalk
{
    const uint8_t* bytes;
    uint64_t size;
    const uint8_t* sections; // the section table
    uint32_t sectionCount;
    core::string* reason;
    MethodCodeScratch* code; // reused by every method body's code check

    AssemblyImageFault Fail(AssemblyImageFault fault, const core::string& text) const
    {
        *reason = text;
        return fault;
    }

    // The file offset of [rva, rva + length) when it lies inside one
    // section's raw data.
    bool MapRange(uint32_t rva, uint32_t length, uint64_t& offset) const
    {
        for (uint32_t i = 0; i < sectionCount; ++i)
        {
            const uint8_t* section = sections + static_cast<size_t>(i) * kSectionHeaderSize;
            const uint32_t virtualAddress = ReadU32(section + kSectionVirtualAddressAt);
            const uint32_t rawSize = ReadU32(section + kSectionRawSizeAt);
            if (rva < virtualAddress || !Inside(rva - virtualAddress, length, rawSize))
                continue;
            offset = static_cast<uint64_t>(ReadU32(section + kSectionRawPointerAt)) + (rva - virtualAddress);
            return true;
        }
        return false;
    }
};

// A stream or section name fit for one log line: bytes outside printable
// ASCII become '?'.
core::string Printable(const char* name, size_t length)
{
    core::string shown(name, length);
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return shown;
}

uint32_t IndexWidth(bool wide)
{
    return wide ? 4 : 2;
}

uint32_t CodedIndexWidth(const CodedIndexTables& coded, const uint32_t* rows)
{
    const uint32_t limit = 1u << (16 - coded.tagBits);
    for (uint8_t i = 0; i < coded.count; ++i)
        if (coded.tables[i] < kTableCount && rows[coded.tables[i]] >= limit)
            return 4;
    return 2;
}

// The heaps the rows index, where the metadata has them (size 0 where not).
struct Heaps
{
    const uint8_t* strings;
    uint32_t stringsSize;
    uint32_t guidSize;
    const uint8_t* blob;
    uint32_t blobSize;
    const uint8_t* userStrings;
    uint32_t userStringsSize;
};

// Whether a column of a table is a member list: the first of a run of rows
// that ends where the next row's run starts, so that its value may be one
// past the last row.
bool IsMemberList(uint32_t table, uint8_t column)
{
    return (table == kTypeDef && (column == 4 || column == 5)) || (table == kMethodDef && column == 5) ||
           ((table == kEventMap || table == kPropertyMap) && column == 1);
}

// The length of the blob at `index`, with its compressed length prefix,
// when both lie inside the heap.
bool BlobInside(const Heaps& heaps, uint32_t index)
{
    if (heaps.blobSize == 0)
        return index == 0;
    if (index >= heaps.blobSize)
        return false;
    return CompressedLengthInside(heaps.blob + index, heaps.blobSize - index);
}

const uint32_t kStandAloneSigToken = 0x11;
const uint32_t kMaxMethodDataSections = 64;

// The IL of method row `row` at `rva`, `size` bytes at file offset `at`.
AssemblyImageFault CheckMethodCodeOf(const ImageWalk& walk, uint32_t row, uint32_t rva, uint64_t at, uint32_t size,
                                     const uint32_t* rows, const Heaps& heaps)
{
    const MethodCodeTables tables = {rows, kTableCount, heaps.userStrings, heaps.userStringsSize};
    core::string& what = walk.code->what;
    if (CheckMethodCode(walk.bytes + at, size, tables, *walk.code, what))
        return kAssemblyImageIntact;
    return walk.Fail(kAssemblyMethodCode, Format("the code of method %u (RVA 0x%x) %s", row, rva, what.c_str()));
}

// One region of an exception clause: it starts on an instruction and ends
// on one or at the code's end.
bool ClauseRegionInside(const MethodCodeScratch& code, uint64_t offset, uint64_t length)
{
    return offset < code.codeSize && IsInstructionBoundary(code, offset) &&
           IsInstructionBoundary(code, offset + length);
}

// The exception clauses of the data section at file offset `at`, `dataSize`
// bytes, against the code that CheckMethodCodeOf passed last.
AssemblyImageFault CheckExceptionClauses(const ImageWalk& walk, uint32_t row, uint32_t rva, uint64_t at, bool fat,
                                         uint32_t dataSize, const uint32_t* rows, const Heaps& heaps)
{
    const uint32_t kClauseFlagsException = 0;
    const uint32_t kClauseFlagsFilter = 1;
    const uint32_t clauseSize = fat ? 24 : 12;
    const uint32_t count = (dataSize - 4) / clauseSize;
    const MethodCodeTables tables = {rows, kTableCount, heaps.userStrings, heaps.userStringsSize};
    const uint32_t codeSize = walk.code->codeSize;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* clause = walk.bytes + at + 4 + static_cast<uint64_t>(i) * clauseSize;
        uint32_t flags, tryOffset, tryLength, handlerOffset, handlerLength;
        if (fat)
        {
            flags = ReadU32(clause);
            tryOffset = ReadU32(clause + 4);
            tryLength = ReadU32(clause + 8);
            handlerOffset = ReadU32(clause + 12);
            handlerLength = ReadU32(clause + 16);
        }
        else
        {
            flags = ReadU16(clause);
            tryOffset = ReadU16(clause + 2);
            tryLength = clause[4];
            handlerOffset = ReadU16(clause + 5);
            handlerLength = clause[7];
        }
        const uint32_t classOrFilter = ReadU32(clause + (fat ? 20 : 8));
        const char* region = nullptr;
        if (!ClauseRegionInside(*walk.code, tryOffset, tryLength))
            region = "try block";
        else if (!ClauseRegionInside(*walk.code, handlerOffset, handlerLength))
            region = "handler";
        if (region != nullptr)
            return walk.Fail(kAssemblyMethodCode,
                             Format("exception clause %u of method %u (RVA 0x%x) has a %s (try at 0x%x, %u bytes; "
                                    "handler at 0x%x, %u bytes) that does not fall on instructions inside its %u "
                                    "bytes of code",
                                    i + 1, row, rva, region, tryOffset, tryLength, handlerOffset, handlerLength,
                                    codeSize));
        if (flags == kClauseFlagsFilter &&
            (classOrFilter >= codeSize || !IsInstructionBoundary(*walk.code, classOrFilter)))
            return walk.Fail(kAssemblyMethodCode,
                             Format("exception clause %u of method %u (RVA 0x%x) has its filter at 0x%x, which is no "
                                    "instruction inside its %u bytes of code",
                                    i + 1, row, rva, classOrFilter, codeSize));
        core::string& what = walk.code->what;
        if (flags == kClauseFlagsException &&
            !CheckTypeToken(classOrFilter, tables, Format("in exception clause %u", i + 1).c_str(), what))
            return walk.Fail(kAssemblyMethodCode,
                             Format("the code of method %u (RVA 0x%x) %s", row, rva, what.c_str()));
    }
    return kAssemblyImageIntact;
}

// The body of method row `row` at `rva`: its header, code, local signature
// token and extra data sections inside one section's data each, its IL and
// its exception clauses.
AssemblyImageFault CheckMethodBody(const ImageWalk& walk, uint32_t row, uint32_t rva, const uint32_t* rows,
                                   const Heaps& heaps)
{
    uint64_t at = 0;
    if (!walk.MapRange(rva, 1, at))
        return walk.Fail(kAssemblyMethodBody,
                         Format("the body of method %u (RVA 0x%x) lies in no section's data", row, rva));
    const uint8_t first = walk.bytes[at];
    if ((first & 3) == 2)
    {
        const uint32_t codeSize = first >> 2;
        if (!walk.MapRange(rva, 1 + codeSize, at))
            return walk.Fail(
                kAssemblyMethodBody,
                Format("the %u bytes of code of method %u (RVA 0x%x) run past its section's data", codeSize, row, rva));
        return CheckMethodCodeOf(walk, row, rva, at + 1, codeSize, rows, heaps);
    }
    if ((first & 3) != 3)
        return walk.Fail(kAssemblyMethodBody, Format("the body of method %u (RVA 0x%x) starts with 0x%02x, which is "
                                                     "neither a tiny nor a fat header",
                                                     row, rva, first));
    const uint32_t kFatHeaderSize = 12;
    if (!walk.MapRange(rva, kFatHeaderSize, at))
        return walk.Fail(kAssemblyMethodBody,
                         Format("the header of method %u (RVA 0x%x) runs past its section's data", row, rva));
    const uint8_t* header = walk.bytes + at;
    const uint16_t flags = ReadU16(header);
    const uint32_t headerSize = (flags >> 12) * 4u;
    const uint32_t codeSize = ReadU32(header + 4);
    const uint32_t localSignature = ReadU32(header + 8);
    if (headerSize != kFatHeaderSize)
        return walk.Fail(kAssemblyMethodBody, Format("the header of method %u (RVA 0x%x) gives its size as %u bytes, "
                                                     "not %u",
                                                     row, rva, headerSize, kFatHeaderSize));
    if (codeSize > 0xFFFFFFFFu - kFatHeaderSize || !walk.MapRange(rva, kFatHeaderSize + codeSize, at))
        return walk.Fail(
            kAssemblyMethodBody,
            Format("the %u bytes of code of method %u (RVA 0x%x) run past its section's data", codeSize, row, rva));
    if (localSignature != 0 && ((localSignature >> 24) != kStandAloneSigToken || (localSignature & 0xFFFFFF) == 0 ||
                                (localSignature & 0xFFFFFF) > rows[kStandAloneSig]))
        return walk.Fail(kAssemblyRowIndex,
                         Format("method %u (RVA 0x%x) names its locals with token 0x%08x, which is no row of the "
                                "table StandAloneSig (%u rows)",
                                row, rva, localSignature, rows[kStandAloneSig]));
    const AssemblyImageFault code = CheckMethodCodeOf(walk, row, rva, at + kFatHeaderSize, codeSize, rows, heaps);
    const uint16_t kMoreSections = 0x08;
    if (code != kAssemblyImageIntact || (flags & kMoreSections) == 0)
        return code;
    uint64_t section = (static_cast<uint64_t>(rva) + kFatHeaderSize + codeSize + 3) & ~static_cast<uint64_t>(3);
    for (uint32_t n = 0; n < kMaxMethodDataSections; ++n)
    {
        if (section > 0xFFFFFFF0u || !walk.MapRange(static_cast<uint32_t>(section), 4, at))
            return walk.Fail(kAssemblyMethodBody,
                             Format("a data section of method %u (RVA 0x%x) lies in no section's data", row, rva));
        const uint8_t kind = walk.bytes[at];
        const bool fat = (kind & 0x40) != 0;
        const uint32_t dataSize = fat ? (ReadU32(walk.bytes + at) >> 8) : walk.bytes[at + 1];
        if (dataSize < 4 || !walk.MapRange(static_cast<uint32_t>(section), dataSize, at))
            return walk.Fail(kAssemblyMethodBody,
                             Format("a data section of method %u (RVA 0x%x) gives %u bytes, which are not inside its "
                                    "section's data",
                                    row, rva, dataSize));
        const uint8_t kExceptionTable = 0x01;
        if ((kind & kExceptionTable) != 0)
        {
            const AssemblyImageFault clauses = CheckExceptionClauses(walk, row, rva, at, fat, dataSize, rows, heaps);
            if (clauses != kAssemblyImageIntact)
                return clauses;
        }
        if ((kind & 0x80) == 0)
            return kAssemblyImageIntact;
        section = (section + dataSize + 3) & ~static_cast<uint64_t>(3);
    }
    return walk.Fail(kAssemblyMethodBody,
                     Format("method %u (RVA 0x%x) has more than %u data sections", row, rva, kMaxMethodDataSections));
}

// Every cell of every row, as the header comment says.
AssemblyImageFault CheckRows(const ImageWalk& walk, const uint8_t* row, uint8_t heapSizes, const uint32_t* rows,
                             const uint32_t* codedWidths, const Heaps& heaps)
{
    if (heaps.stringsSize > 0 && heaps.strings[heaps.stringsSize - 1] != 0)
        return walk.Fail(kAssemblyHeapContents, "the '#Strings' heap does not end with a NUL byte");
    for (uint32_t t = 0; t < kTableCount; ++t)
    {
        const TableSchema& schema = kSchema[t];
        uint32_t widths[kMaxColumns] = {};
        for (uint8_t c = 0; c < schema.count; ++c)
        {
            const Column& column = schema.columns[c];
            switch (column.kind)
            {
                case kFixed2:
                    widths[c] = 2;
                    break;
                case kFixed4:
                    widths[c] = 4;
                    break;
                case kStringIndex:
                    widths[c] = IndexWidth((heapSizes & kHeapStringsWide) != 0);
                    break;
                case kGuidIndex:
                    widths[c] = IndexWidth((heapSizes & kHeapGuidWide) != 0);
                    break;
                case kBlobIndex:
                    widths[c] = IndexWidth((heapSizes & kHeapBlobWide) != 0);
                    break;
                case kTableIndex:
                    widths[c] = IndexWidth(rows[column.argument] > 0xFFFF);
                    break;
                case kCoded:
                    widths[c] = codedWidths[column.argument];
                    break;
            }
        }
        uint32_t previous[kMaxColumns] = {};
        for (uint32_t r = 1; r <= rows[t]; ++r)
        {
            for (uint8_t c = 0; c < schema.count; ++c)
            {
                const Column& column = schema.columns[c];
                const uint32_t value = widths[c] == 2 ? ReadU16(row) : ReadU32(row);
                row += widths[c];
                const char* table = kTableNames[t];
                switch (column.kind)
                {
                    case kFixed2:
                        break;
                    case kFixed4:
                        if (t == kMethodDef && c == 0 && value != 0)
                        {
                            const AssemblyImageFault body = CheckMethodBody(walk, r, value, rows, heaps);
                            if (body != kAssemblyImageIntact)
                                return body;
                        }
                        uint64_t mapped;
                        if (t == kFieldRVA && c == 0 && !walk.MapRange(value, 1, mapped))
                            return walk.Fail(kAssemblyMethodBody,
                                             Format("row %u of the table FieldRVA gives RVA 0x%x, which lies in no "
                                                    "section's data",
                                                    r, value));
                        break;
                    case kStringIndex:
                        if (value != 0 && value >= heaps.stringsSize)
                            return walk.Fail(kAssemblyHeapIndex,
                                             Format("row %u of the table %s names string %u, past the '#Strings' "
                                                    "heap's %u bytes",
                                                    r, table, value, heaps.stringsSize));
                        break;
                    case kGuidIndex:
                        if (value > heaps.guidSize / 16)
                            return walk.Fail(kAssemblyHeapIndex, Format("row %u of the table %s names GUID %u, past "
                                                                        "the '#GUID' heap's %u",
                                                                        r, table, value, heaps.guidSize / 16));
                        break;
                    case kBlobIndex:
                        if (!BlobInside(heaps, value))
                            return walk.Fail(kAssemblyHeapIndex,
                                             Format("row %u of the table %s names blob %u, which with its length "
                                                    "is not inside the '#Blob' heap's %u bytes",
                                                    r, table, value, heaps.blobSize));
                        break;
                    case kTableIndex:
                    {
                        const bool list = IsMemberList(t, c);
                        const uint32_t limit = rows[column.argument] + (list ? 1u : 0u);
                        if (value > limit || (list && (value == 0 || value < previous[c])))
                            return walk.Fail(kAssemblyRowIndex,
                                             Format("row %u of the table %s names row %u of the table %s, which "
                                                    "has %u rows%s",
                                                    r, table, value, kTableNames[column.argument],
                                                    rows[column.argument],
                                                    list ? ", or runs backwards from the row before" : ""));
                        previous[c] = value;
                        break;
                    }
                    case kCoded:
                    {
                        const CodedIndexTables& coded = kCodedIndexes[column.argument];
                        const uint32_t tag = value & ((1u << coded.tagBits) - 1u);
                        const uint32_t target = value >> coded.tagBits;
                        if (tag >= coded.count || coded.tables[tag] >= kTableCount)
                            return walk.Fail(kAssemblyRowIndex,
                                             Format("row %u of the table %s holds the coded index 0x%x, whose tag "
                                                    "%u names no table",
                                                    r, table, value, tag));
                        if (target > rows[coded.tables[tag]])
                            return walk.Fail(kAssemblyRowIndex,
                                             Format("row %u of the table %s names row %u of the table %s, which "
                                                    "has %u rows",
                                                    r, table, target, kTableNames[coded.tables[tag]],
                                                    rows[coded.tables[tag]]));
                        break;
                    }
                }
            }
        }
    }
    return kAssemblyImageIntact;
}

// The tables stream at [start, start + size) of the image.
AssemblyImageFault CheckTablesStream(const ImageWalk& walk, const char* name, uint64_t start, uint32_t size,
                                     const Heaps& heaps)
{
    const uint8_t* stream = walk.bytes + start;
    if (size < kTablesHeaderSize)
        return walk.Fail(kAssemblyTablesHeader,
                         Format("the tables stream '%s' is shorter than its header (%u bytes, the header %u)", name,
                                size, kTablesHeaderSize));
    const uint8_t heapSizes = stream[kTablesHeapSizesAt];
    if ((heapSizes & ~kHeapKnownFlags) != 0)
        return walk.Fail(kAssemblyHeapSizes, Format("the tables stream has unknown heap-size flags 0x%02x", heapSizes));
    const uint64_t valid = ReadU64(stream + kTablesValidMaskAt);
    if ((valid >> kTableCount) != 0)
        return walk.Fail(kAssemblyUnknownTables,
                         Format("the tables stream marks tables that do not exist (valid mask 0x%016llx)",
                                static_cast<unsigned long long>(valid)));

    uint32_t presentCount = 0;
    for (uint32_t t = 0; t < kTableCount; ++t)
        presentCount += (valid >> t) & 1u;
    const uint64_t countsEnd = kTablesHeaderSize + 4ull * presentCount + ((heapSizes & kHeapExtraData) != 0 ? 4u : 0u);
    if (countsEnd > size)
        return walk.Fail(
            kAssemblyTablesHeader,
            Format("the row counts of %u tables run past the end of the tables stream (%u bytes)", presentCount, size));

    uint32_t rows[kTableCount] = {};
    const uint8_t* count = stream + kTablesHeaderSize;
    for (uint32_t t = 0; t < kTableCount; ++t)
    {
        if (((valid >> t) & 1u) == 0)
            continue;
        rows[t] = ReadU32(count);
        count += 4;
        if (rows[t] > kMaxTokenRows)
            return walk.Fail(kAssemblyRowCount, Format("the table %s has %u rows, more than a token can name (%u)",
                                                       kTableNames[t], rows[t], kMaxTokenRows));
    }
    if (rows[kModule] != 1)
        return walk.Fail(kAssemblyRowCount, Format("the table Module has %u rows, not one", rows[kModule]));
    if (rows[kAssembly] > 1)
        return walk.Fail(kAssemblyRowCount, Format("the table Assembly has %u rows, more than one", rows[kAssembly]));

    uint32_t codedWidths[kCodedIndexCount];
    for (uint32_t c = 0; c < kCodedIndexCount; ++c)
        codedWidths[c] = CodedIndexWidth(kCodedIndexes[c], rows);
    uint64_t total = 0;
    for (uint32_t t = 0; t < kTableCount; ++t)
    {
        if (rows[t] == 0)
            continue;
        uint32_t rowSize = 0;
        const TableSchema& schema = kSchema[t];
        for (uint8_t c = 0; c < schema.count; ++c)
        {
            const Column& column = schema.columns[c];
            switch (column.kind)
            {
                case kFixed2:
                    rowSize += 2;
                    break;
                case kFixed4:
                    rowSize += 4;
                    break;
                case kStringIndex:
                    rowSize += IndexWidth((heapSizes & kHeapStringsWide) != 0);
                    break;
                case kGuidIndex:
                    rowSize += IndexWidth((heapSizes & kHeapGuidWide) != 0);
                    break;
                case kBlobIndex:
                    rowSize += IndexWidth((heapSizes & kHeapBlobWide) != 0);
                    break;
                case kTableIndex:
                    rowSize += IndexWidth(rows[column.argument] > 0xFFFF);
                    break;
                case kCoded:
                    rowSize += codedWidths[column.argument];
                    break;
            }
        }
        total += static_cast<uint64_t>(rows[t]) * rowSize;
    }
    if (total > size - countsEnd)
        return walk.Fail(kAssemblyTablesSize,
                         Format("the tables need %llu bytes after their %llu-byte header, more than the tables "
                                "stream's %u bytes",
                                static_cast<unsigned long long>(total), static_cast<unsigned long long>(countsEnd),
                                size));
    return CheckRows(walk, stream + countsEnd, heapSizes, rows, codedWidths, heaps);
}

// The metadata at [start, start + size) of the image.
AssemblyImageFault CheckMetadata(const ImageWalk& walk, uint64_t start, uint32_t size)
{
    const uint8_t* metadata = walk.bytes + start;
    if (size < kMetadataVersionAt || ReadU32(metadata) != kMetadataSignature)
        return walk.Fail(kAssemblyNoMetadataSignature,
                         Format("the metadata (%u bytes at file offset %llu) does not start with \"BSJB\"", size,
                                static_cast<unsigned long long>(start)));
    const uint32_t versionLength = ReadU32(metadata + kMetadataVersionLengthAt);
    if (versionLength == 0 || versionLength > kMetadataMaxVersionLength || versionLength % 4 != 0 ||
        !Inside(kMetadataVersionAt, versionLength, size))
        return walk.Fail(kAssemblyMetadataVersion,
                         Format("the metadata version string's length %u is not a multiple of 4 from 4 to %u "
                                "inside the metadata (%u bytes)",
                                versionLength, kMetadataMaxVersionLength, size));
    if (memchr(metadata + kMetadataVersionAt, 0, versionLength) == nullptr)
        return walk.Fail(kAssemblyMetadataVersion,
                         Format("the metadata version string is not terminated within its %u bytes", versionLength));

    // Flags (2 bytes), then the stream count (2 bytes), then the headers.
    const uint64_t countAt = kMetadataVersionAt + static_cast<uint64_t>(versionLength) + 2;
    if (!Inside(countAt, 2, size))
        return walk.Fail(kAssemblyStreamHeaders,
                         Format("the metadata stream count lies past the end of the metadata (%u bytes)", size));
    const uint16_t streamCount = ReadU16(metadata + countAt);

    const char* const knownNames[] = {"#~", "#-", "#Strings", "#US", "#GUID", "#Blob"};
    const size_t knownCount = sizeof(knownNames) / sizeof(knownNames[0]);
    bool seen[knownCount] = {};
    uint64_t tablesStart = 0;
    uint32_t tablesSize = 0;
    const char* tablesName = nullptr;
    Heaps heaps = {nullptr, 0, 0, nullptr, 0, nullptr, 0};

    uint64_t at = countAt + 2;
    for (uint16_t s = 0; s < streamCount; ++s)
    {
        if (!Inside(at, 8, size))
            return walk.Fail(kAssemblyStreamHeaders,
                             Format("the header of metadata stream %u of %u runs past the end of the metadata (%u "
                                    "bytes)",
                                    s + 1, streamCount, size));
        const uint32_t offset = ReadU32(metadata + at);
        const uint32_t length = ReadU32(metadata + at + 4);
        const uint64_t nameAt = at + 8;
        const uint64_t nameRoom = size - nameAt < kStreamNameMaxLength + 1 ? size - nameAt : kStreamNameMaxLength + 1;
        const char* name = reinterpret_cast<const char*>(metadata + nameAt);
        const void* end = memchr(name, 0, static_cast<size_t>(nameRoom));
        if (end == nullptr)
            return walk.Fail(kAssemblyStreamName,
                             Format("the name of metadata stream %u of %u is not terminated within %llu bytes", s + 1,
                                    streamCount, static_cast<unsigned long long>(nameRoom)));
        const uint64_t nameLength = static_cast<const char*>(end) - name;
        const core::string shown = Printable(name, static_cast<size_t>(nameLength));
        if (!Inside(offset, length, size))
            return walk.Fail(kAssemblyStreamOutsideMetadata,
                             Format("the metadata stream '%s' runs past the end of the metadata (offset %u, size "
                                    "%u, metadata %u bytes)",
                                    shown.c_str(), offset, length, size));
        for (size_t k = 0; k < knownCount; ++k)
        {
            if (strcmp(name, knownNames[k]) != 0)
                continue;
            const bool tables = k < 2;
            if (seen[k] || (tables && tablesName != nullptr))
                return walk.Fail(kAssemblyStreamDuplicate, Format("the metadata holds a second stream '%s'",
                                                                  tables ? "#~ or #-" : shown.c_str()));
            seen[k] = true;
            if (k == 2)
            {
                heaps.strings = metadata + offset;
                heaps.stringsSize = length;
            }
            else if (k == 3)
            {
                heaps.userStrings = metadata + offset;
                heaps.userStringsSize = length;
            }
            else if (k == 4)
                heaps.guidSize = length;
            else if (k == 5)
            {
                heaps.blob = metadata + offset;
                heaps.blobSize = length;
            }
            if (tables)
            {
                tablesName = knownNames[k];
                tablesStart = start + offset;
                tablesSize = length;
            }
        }
        // The name with its NUL, padded to a 4-byte boundary.
        at = nameAt + ((nameLength + 1 + 3) & ~static_cast<uint64_t>(3));
    }
    if (tablesName == nullptr)
        return walk.Fail(kAssemblyStreamMissing, "the metadata has no tables stream ('#~' or '#-')");
    if (!seen[2])
        return walk.Fail(kAssemblyStreamMissing, "the metadata has no '#Strings' stream");
    return CheckTablesStream(walk, tablesName, tablesStart, tablesSize, heaps);
}
} // namespace

AssemblyImageFault CheckAssemblyImage(const void* data, size_t size, core::string& reason)
{
    MethodCodeScratch code;
    ImageWalk walk = {static_cast<const uint8_t*>(data), size, nullptr, 0, &reason, &code};
    const uint8_t* bytes = walk.bytes;
    if (data == nullptr || size < kMinAssemblyFileSize || size > kMaxAssemblyFileSize)
        return walk.Fail(kAssemblyFileSize, Format("its size of %llu bytes is outside %llu to %llu bytes",
                                                   static_cast<unsigned long long>(size),
                                                   static_cast<unsigned long long>(kMinAssemblyFileSize),
                                                   static_cast<unsigned long long>(kMaxAssemblyFileSize)));
    if (bytes[0] != 'M' || bytes[1] != 'Z')
        return walk.Fail(kAssemblyNoDosSignature, "it does not start with the DOS signature \"MZ\"");
    const uint32_t peAt = ReadU32(bytes + kDosNewHeaderOffsetAt);
    if (peAt < kDosHeaderSize || !Inside(peAt, kPeSignatureSize + kCoffHeaderSize, size))
        return walk.Fail(kAssemblyPeHeaderOutsideFile,
                         Format("the PE header offset %u leaves no PE and COFF header inside the file (%llu bytes)",
                                peAt, static_cast<unsigned long long>(size)));
    if (memcmp(bytes + peAt, "PE\0\0", kPeSignatureSize) != 0)
        return walk.Fail(kAssemblyNoPeSignature, Format("there is no PE signature at offset %u", peAt));

    const uint8_t* coff = bytes + peAt + kPeSignatureSize;
    const uint16_t sectionCount = ReadU16(coff + kCoffSectionCountAt);
    const uint16_t optionalSize = ReadU16(coff + kCoffOptionalHeaderSizeAt);
    const uint64_t optionalAt = static_cast<uint64_t>(peAt) + kPeSignatureSize + kCoffHeaderSize;
    if (!Inside(optionalAt, optionalSize, size) || optionalSize < 2)
        return walk.Fail(kAssemblyOptionalHeader,
                         Format("the optional header (%u bytes at offset %llu) runs past the end of the file",
                                optionalSize, static_cast<unsigned long long>(optionalAt)));
    const uint8_t* optional = bytes + optionalAt;
    const uint16_t magic = ReadU16(optional);
    if (magic != kOptionalMagicPe32 && magic != kOptionalMagicPe32Plus)
        return walk.Fail(kAssemblyOptionalHeader,
                         Format("the optional header's magic 0x%04x is neither PE32 nor PE32+", magic));
    const uint32_t countAt = magic == kOptionalMagicPe32 ? kPe32DirectoryCountAt : kPe32PlusDirectoryCountAt;
    if (optionalSize < countAt + 4)
        return walk.Fail(kAssemblyOptionalHeader,
                         Format("the optional header's %u bytes end before its data directory count", optionalSize));
    const uint32_t directoryCount = ReadU32(optional + countAt);
    const uint64_t directoriesAt = countAt + 4;
    if (directoryCount <= kCliHeaderDirectoryIndex)
        return walk.Fail(
            kAssemblyNoCliDirectory,
            Format("the optional header has %u data directories, none for the CLI header", directoryCount));
    if (directoriesAt + static_cast<uint64_t>(directoryCount) * kDataDirectorySize > optionalSize)
        return walk.Fail(
            kAssemblyOptionalHeader,
            Format("the optional header's %u data directories run past its %u bytes", directoryCount, optionalSize));

    const uint64_t sectionsAt = optionalAt + optionalSize;
    if (sectionCount == 0 || !Inside(sectionsAt, static_cast<uint64_t>(sectionCount) * kSectionHeaderSize, size))
        return walk.Fail(kAssemblySectionTable,
                         Format("the section table (%u sections at offset %llu) is empty or runs past the end of the "
                                "file (%llu bytes)",
                                sectionCount, static_cast<unsigned long long>(sectionsAt),
                                static_cast<unsigned long long>(size)));
    walk.sections = bytes + sectionsAt;
    walk.sectionCount = sectionCount;
    for (uint32_t i = 0; i < sectionCount; ++i)
    {
        const uint8_t* section = walk.sections + static_cast<size_t>(i) * kSectionHeaderSize;
        const uint32_t rawAt = ReadU32(section + kSectionRawPointerAt);
        const uint32_t rawSize = ReadU32(section + kSectionRawSizeAt);
        if (!Inside(rawAt, rawSize, size))
        {
            const void* nul = memchr(section, 0, 8);
            const core::string name = Printable(reinterpret_cast<const char*>(section),
                                                nul != nullptr ? static_cast<const uint8_t*>(nul) - section : 8);
            return walk.Fail(kAssemblySectionOutsideFile,
                             Format("the section '%s' (raw data at %u, %u bytes) runs past the end of the file (%llu "
                                    "bytes)",
                                    name.c_str(), rawAt, rawSize, static_cast<unsigned long long>(size)));
        }
    }

    const uint8_t* cliDirectory = optional + directoriesAt + kCliHeaderDirectoryIndex * kDataDirectorySize;
    const uint32_t cliRva = ReadU32(cliDirectory);
    const uint32_t cliSize = ReadU32(cliDirectory + 4);
    if (cliRva == 0 || cliSize == 0)
        return walk.Fail(kAssemblyNoCliDirectory, "the CLI header's data directory is empty: it is no managed image");
    if (cliSize < kCliHeaderSize)
        return walk.Fail(kAssemblyCliHeaderSize,
                         Format("the CLI header's data directory has %u bytes, fewer than the header's %u", cliSize,
                                kCliHeaderSize));
    uint64_t cliAt = 0;
    if (!walk.MapRange(cliRva, cliSize, cliAt))
        return walk.Fail(kAssemblyCliHeaderNotMapped,
                         Format("the CLI header (RVA 0x%x, %u bytes) lies in no section's data", cliRva, cliSize));
    const uint8_t* cli = bytes + cliAt;
    const uint32_t cb = ReadU32(cli);
    if (cb < kCliHeaderSize || cb > cliSize)
        return walk.Fail(kAssemblyCliHeaderSize,
                         Format("the CLI header's size field %u is outside %u to its directory's %u bytes", cb,
                                kCliHeaderSize, cliSize));

    const uint32_t metadataRva = ReadU32(cli + kCliMetadataDirectoryAt);
    const uint32_t metadataSize = ReadU32(cli + kCliMetadataDirectoryAt + 4);
    uint64_t metadataAt = 0;
    if (metadataRva == 0 || metadataSize == 0 || !walk.MapRange(metadataRva, metadataSize, metadataAt))
        return walk.Fail(kAssemblyMetadataNotMapped,
                         Format("the metadata (RVA 0x%x, %u bytes) is empty or lies in no section's data", metadataRva,
                                metadataSize));
    return CheckMetadata(walk, metadataAt, metadataSize);
}

AssemblyReadResult ReadAssemblyImage(const core::string& path, core::string& output, core::string& reason,
                                     AssemblyImageFault* fault)
{
    output.clear();
    AssemblyImageFault found = kAssemblyImageIntact;
    uint64_t fileSize = 0;
    const LocalFileKind kind = GetLocalFileKind(path.c_str(), &fileSize);
    if (kind == kLocalFileMissing)
    {
        if (fault != nullptr)
            *fault = kAssemblyImageIntact;
        return kAssemblyUnreadable;
    }
    if (kind != kLocalFileRegular)
    {
        found = kAssemblyNotRegularFile;
        reason = Format("it is %s, not a regular file", LocalFileKindName(kind));
    }
    else if (fileSize < kMinAssemblyFileSize || fileSize > kMaxAssemblyFileSize)
    {
        found = kAssemblyFileSize;
        reason =
            Format("its size of %llu bytes is outside %llu to %llu bytes", static_cast<unsigned long long>(fileSize),
                   static_cast<unsigned long long>(kMinAssemblyFileSize),
                   static_cast<unsigned long long>(kMaxAssemblyFileSize));
    }
    else if (!ReadStringFromFile(output, path))
    {
        output.clear();
        if (fault != nullptr)
            *fault = kAssemblyImageIntact;
        return kAssemblyUnreadable;
    }
    else
        found = CheckAssemblyImage(output.c_str(), output.size(), reason);

    if (fault != nullptr)
        *fault = found;
    if (found == kAssemblyImageIntact)
        return kAssemblyRead;
    output.clear();
    return kAssemblyDamaged;
}

core::string AssemblyDamagedMessage(const core::string& path, const core::string& reason)
{
    return Format("Assembly '%s' is damaged: %s; it is not loaded.", path.c_str(), reason.c_str());
}
