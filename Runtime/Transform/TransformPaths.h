#pragma once

#include "Runtime/Core/Containers/String.h"

class GameObject;
class Transform;

// Paths are game-object names separated by '/', such as "Body/Arm/Hand".
// Names compare case-sensitively, by length first. Main thread only: the
// searches share one depth counter.

// The deepest a relative search descends; deeper (or cyclic) searches give
// null instead of exhausting the stack.
const int kMaxTransformPathDepth = 2000;

// The transform the path names below from: "" is from itself, ".." its
// parent, a leading '/' searches from the active roots instead. With
// activeOnly, only active children are considered at the first level.
// Children with the same name are tried in order until one leads on.
Transform* FindRelativeTransformWithPath(Transform& from, const char* path, bool activeOnly);

// A transform whose path starts at an active game object (tagged ones
// first, then untagged ones); a leading '/' requires that game object to
// be a root. Null for an empty path.
Transform* FindActiveTransformWithPath(const char* path);
// The transform the path names starting at gameObject, whose name must be
// the path's first component; with absolute, gameObject must be a root.
Transform* FindActiveTransformWithPathImpl(const char* path, GameObject& gameObject, bool absolute);

// The names from below root (the topmost ancestor when root is null) down
// to transform, joined by '/'; empty when transform is root.
core::string CalculateTransformPath(const Transform& transform, const Transform* root);
// name when path is empty, else path + "/" + name.
void AppendTransformPath(core::string& path, const char* name);

// The first transform named exactly name, in depth-first pre-order from
// (and including) from; null when none.
Transform* FindTransformWithName(Transform* from, const char* name);

// The number of ancestors: 0 for a root.
int GetTransformDepth(Transform& transform);
