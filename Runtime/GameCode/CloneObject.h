#pragma once

#include <cstdint>

#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Utilities/vector_map.h"

class Object;
class Transform;
struct Quaternionf;
struct Vector3f;

// Cloning in its phases. The whole operations (CloneObject and
// InstantiateObject without a remap table) are declared with the other
// game-object utilities in Runtime/Misc/GameObjectUtility.h.
//
// A clone is made of an island: a game object with its whole transform
// hierarchy (every descendant game object and every component), or a single
// object that belongs to no game object. The phases:
// 1. production: an empty object of the same type for every member of the
//    island, under the object-creation lock, recorded in a remap table
//    (original instance ID -> clone instance ID, sorted by original ID);
// 2. copy: each original's data goes through an in-memory binary stream
//    into its clone, then every reference inside the clone is rewritten
//    through the remap table: references to members of the island reach
//    their clones, references to anything else stay;
// 3. awakening: every clone is woken as created from code, in the order of
//    the awake queue's kinds.
// Main thread.

// Original instance ID -> clone instance ID.
typedef vector_map<int, int> TempRemapTable;

// The remapping function of the copy phase: the clone of an original that
// is in the table, any other ID unchanged. The table is sorted.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& remap) : m_Remap(remap) {}
    int GenerateInstanceID(int instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Remap;
};

// The production phase: produces the island of original (a game object's
// hierarchy, a component's game object's hierarchy, or original alone) and
// appends one entry per produced object to remap, then sorts it. With a
// parent, a game-object island's root is made the parent's last child.
// False when an object of the island could not be produced: everything
// produced is destroyed again, remap is left empty and nothing is linked.
bool CollectAndProduceClonedIsland(Object& original, Transform* parent, TempRemapTable& remap);

// Production and copy; the clone of original itself (not of its root), or
// null when it has none.
Object* CloneObjectImpl(Object& original, Transform* parent, TempRemapTable& remap);

// Produces, copies, names and places the clone at the world position and
// rotation (under parent when given), but does not wake it: the caller
// wakes it with AwakeAndActivateClonedObjects. Null when there is no clone.
Object* InstantiateObject(Object& original, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                          TempRemapTable& remap);

// The awakening phase over every clone of the table (hide flags cleared,
// woken as created from code). When *result is a transform, it is replaced
// by its game object's transform afterwards, since waking may put another
// transform in its place.
void AwakeAndActivateClonedObjects(Object** result, const TempRemapTable& remap);

// Gives the clone's transform the original's world position, rotation and
// scale (as far as a per-axis scale can hold it), sending nothing; nothing
// when either has no transform.
void CopyWorldSpaceTransformDataWithoutNotifications(Object& original, Object& clone);

// Appends "(Clone)" to the clone's name (for a component, its game
// object's).
void NameClonedObject(Object& clone);

// Rewrites the references of each object through the table.
void RemapReferences(Object* const* objects, size_t count, const TempRemapTable& remap);
