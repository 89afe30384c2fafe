#pragma once

class Transform;

// Gives target the place of source in the hierarchy (its parent and its
// position among the parent's children) and all of source's children; with
// copyLocalValues also source's local position, rotation and scale. Source
// is left with no parent and no children, for the caller to destroy.
// A target that is source's parent or child keeps a hierarchy without loops.
void MergeTransformComponents(Transform& source, Transform& target, bool copyLocalValues);

// Deactivates the game object of the transform's root when it is active,
// and tells through rootWasActive whether it did.
void PrepareMergeTransformComponents(Transform& transform, bool& rootWasActive);
// Activates the game object of the transform's root again when the flag
// says it was active.
void FinalizeMergeTransformComponents(Transform& transform, bool& rootWasActive);
