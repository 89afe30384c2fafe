#pragma once

// Full checks of the invariants of a hierarchy storage and of the change
// dispatch's list, for tests and for debugging a damaged tree. Each returns
// whether everything holds and, when `error` is given, appends one line per
// fault found (at most a few dozen).

#include "Runtime/Core/Containers/StringFwd.h"

struct TransformHierarchy;
class Transform;
class TransformChangeDispatch;

// The storage on its own and against its transforms:
//  - the depth-first thread from slot 0 and the free list are well linked
//    (prev and next agree, no slot twice, every slot on exactly one);
//  - deepChildCount[0] is the number of used slots, every subtree is the run
//    of deepChildCount slots after its top, and parentIndices agree with it;
//  - every used slot's transform names this storage and slot, its father
//    holds the parent slot (none for slot 0), and its linked children are
//    its child subtrees in m_Children order;
//  - the transform type of each slot follows its scale, the fourth lanes of
//    position and scale are 0, changed bits other than the legacy one are
//    among the interested ones, and no handle is held twice;
//  - a listed storage is at its position in the engine's change dispatch.
bool ValidateTransformHierarchy(const TransformHierarchy& hierarchy, core::string* error = nullptr);

// The storage of the transform's tree (which it must have), and that the
// transform's root owns slot 0.
bool ValidateTransformHierarchyOf(const Transform& transform, core::string* error = nullptr);

// Every listed storage records its own position in the list.
bool ValidateTransformChangeDispatchList(const TransformChangeDispatch& dispatch, core::string* error = nullptr);
