#pragma once

class Transform;

// Whether ancestor is t or one of t's ancestors, walking t's fathers; a null
// t is no child of anything.
bool IsChildOrSameTransform(Transform* t, Transform* ancestor);
bool IsChildOrSameTransform(Transform& t, Transform& ancestor);
