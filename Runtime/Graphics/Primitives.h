#pragma once

class GameObject;

// The shapes CreatePrimitive builds.
enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5
};
// A game object with a mesh filter holding the built-in mesh of the shape,
// a fitting collider and a mesh renderer with the default material; named
// after the shape unless a name is given. Null for a value outside the
// shapes, and nothing is created then.
GameObject* CreatePrimitive(int primitiveType);
GameObject* CreatePrimitive(const char* name, int primitiveType);
