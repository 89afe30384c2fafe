#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializedObjectIdentifier.h"

class TypeTree;
class TypeTreeIterator;
class SerializedFileSource;

// The serialized-file reader's use of stored type trees, in one place: the
// trees' own stored forms are the type-tree module's.

// Reads the stored tree at `cursor` in the form format version `version`
// uses (the blob form for 10 and 12 and later, node by node otherwise) and
// moves `cursor` past it. Null, `cursor` unchanged, when it cannot be read
// before `end`. The tree is allocated with kMemTypeTree.
TypeTree* ReadStoredTypeTree(const uint8_t*& cursor, const uint8_t* end, int version, bool swap);
// Deletes a tree made by ReadStoredTypeTree or CopyStoredTypeTree; null is
// ignored.
void DeleteStoredTypeTree(TypeTree* tree);
TypeTree* CopyStoredTypeTree(const TypeTree& tree);

// Finds the m_Script reference of a script object stored by an old file:
// walks the children of `root`, adding their byte sizes (aligned to 4 after
// children with the aligned meta flag), up to "m_Script", and reads two
// 32-bit values (file index, identifier) at `position` plus that offset.
// False when a child before it is of variable size, when there is no such
// child, or when the read fails.
bool ExtractScriptTypeReference(const TypeTreeIterator& root, uint64_t position, SerializedFileSource& source,
                                bool swap, LocalSerializedObjectIdentifier& out);

// Whether data streamed with the layout of `a` reads unchanged with the
// layout of `b`: equal byte sizes, versions, names, type names and aligned
// flags, and pairwise compatible children of equal number. Node indices
// and the other meta flags do not matter.
bool IsStreamedBinaryCompatible(const TypeTreeIterator& a, const TypeTreeIterator& b);
