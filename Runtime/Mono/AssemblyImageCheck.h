#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

// The check that every managed assembly passes before the script runtime
// sees its bytes. The runtime trusts an image's headers and offsets, so a
// single damaged byte would overflow its buffers or trip its own aborts;
// this walks the same structures with every offset and size bounded first:
//
//   the DOS header ("MZ", e_lfanew inside the file), the "PE\0\0"
//   signature, the COFF header, the optional header (PE32 or PE32+, enough
//   data directories for the CLI header's), the section table and every
//   section's raw data inside the file, the CLI header (mapped through one
//   section's raw data, cb), the metadata (mapped the same way), its root
//   ("BSJB", a NUL-terminated version string in a 4-aligned length of at
//   most 256 bytes, the stream count), every stream header (name
//   NUL-terminated within 32 characters, offset and size inside the
//   metadata), the known streams (one tables stream "#~" or "#-", "#Strings",
//   each known stream at most once) and the tables stream: its header, the
//   heap-size flags, the valid mask (no table past GenericParamConstraint),
//   each present table's row count (at most what a token's 24-bit row index
//   can name; Module one row, Assembly at most one) and the size of all
//   tables, from the rows and the row sizes of the CLI schema with 2- or
//   4-byte heap, table and coded indexes, inside the stream.
//
// Then every row: each string, GUID and blob index inside its heap (a blob's
// length prefix too), each table and coded index naming a row of a table it
// may name, the member lists of type, method, event and property rows
// ascending, each method body's header (tiny or fat, its code, local
// signature token and extra sections inside one section's data) and each
// field's initial data mapped. The runtime follows these without bounds of
// its own and aborts or overflows on a bad one.
//
// Then each body's IL, decoded instruction by instruction: opcodes defined,
// operands inside the code, branch and switch targets on instruction
// starts, tokens naming rows of the tables their opcodes take, user strings
// inside '#US' (AssemblyImageCheckCode.h); and each exception clause's try,
// handler and filter on instruction starts inside the code, an exception
// class naming a type row. The JIT aborts on each of these.
//
// What it does not judge is what the heaps hold (names, signatures) or what
// the code computes: a damage there is a valid image with other contents,
// which the runtime reports as a missing or invalid member or program.
// Pure functions over bytes; any thread.

enum AssemblyImageFault : int32_t
{
    kAssemblyImageIntact = 0,
    kAssemblyNotRegularFile,      // a FIFO, directory, device: never opened
    kAssemblyFileSize,            // smaller than the headers, or above kMaxAssemblyFileSize
    kAssemblyNoDosSignature,      // no "MZ"
    kAssemblyPeHeaderOutsideFile, // e_lfanew, the PE signature or the COFF header past the end
    kAssemblyNoPeSignature,       // no "PE\0\0"
    kAssemblyOptionalHeader,      // past the end, an unknown magic, too small for its directories
    kAssemblyNoCliDirectory,      // too few data directories, or the CLI header's is empty
    kAssemblySectionTable,        // no sections, or the table past the end of the file
    kAssemblySectionOutsideFile,  // a section's raw data past the end of the file
    kAssemblyCliHeaderNotMapped,  // the CLI header's range in no section's raw data
    kAssemblyCliHeaderSize,       // the directory or cb smaller than the header
    kAssemblyMetadataNotMapped,   // the metadata's range empty or in no section's raw data
    kAssemblyNoMetadataSignature, // no "BSJB"
    kAssemblyMetadataVersion,     // the version string's length unaligned, too long or unterminated
    kAssemblyStreamHeaders,       // the stream headers past the end of the metadata
    kAssemblyStreamName,          // a stream name unterminated within its bounds
    kAssemblyStreamOutsideMetadata,
    kAssemblyStreamDuplicate, // a known stream twice, or both "#~" and "#-"
    kAssemblyStreamMissing,   // no tables stream, or no "#Strings"
    kAssemblyTablesHeader,    // the tables stream's header or row counts past its end
    kAssemblyHeapSizes,       // heap-size flags this reader does not know
    kAssemblyUnknownTables,   // valid-mask bits past the last table
    kAssemblyRowCount,        // a row count no token can name, or Module / Assembly counts
    kAssemblyTablesSize,      // the rows run past the end of the tables stream
    kAssemblyHeapIndex,       // a row's string, GUID or blob index past its heap, or a blob's length past it
    kAssemblyRowIndex,        // a row's table or coded index naming no row, or a member list running backwards
    kAssemblyHeapContents,    // the "#Strings" heap not ending in a NUL byte
    kAssemblyMethodBody,      // a method body or field data outside the sections, or a body header not valid
    kAssemblyMethodCode,      // a body's IL or exception clauses not valid (AssemblyImageCheckCode.h)
};

// The largest assembly file the player reads; the runtime takes 32-bit
// lengths, and no script assembly comes near this.
const uint64_t kMaxAssemblyFileSize = 256u * 1024u * 1024u;
// The smallest image that can hold the headers: a DOS header, the PE
// signature, the COFF header and a PE32 optional header with the CLI
// header's data directory.
const uint64_t kMinAssemblyFileSize = 64 + 4 + 20 + 96 + 15 * 8;

// Checks an image in memory. kAssemblyImageIntact leaves reason alone; any
// other result sets it to one sentence without the file's name or a final
// stop, for example "the metadata stream '#Strings' runs past the end of
// the metadata (offset 1234, size 5678, metadata 4096 bytes)".
AssemblyImageFault CheckAssemblyImage(const void* data, size_t size, core::string& reason);

// How ReadAssemblyImage ended.
enum AssemblyReadResult : int32_t
{
    kAssemblyRead = 0,   // the bytes are in output and passed the check
    kAssemblyUnreadable, // missing or unreadable, as for a missing file; output empty
    kAssemblyDamaged,    // refused: reason and fault say why; output empty
};

// Reads the assembly at an absolute local path for the runtime. What is not
// a regular file, or is of an impossible size, is refused before it is
// opened, so that nothing blocks; then the bytes are read whole and
// checked. A missing file, or one the read fails on, is kAssemblyUnreadable
// with reason untouched.
AssemblyReadResult ReadAssemblyImage(const core::string& path, core::string& output, core::string& reason,
                                     AssemblyImageFault* fault = nullptr);

// The one log line of a refusal: "Assembly '<path>' is damaged: <reason>;
// it is not loaded."
core::string AssemblyDamagedMessage(const core::string& path, const core::string& reason);
