#pragma once

#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestResults.h>

class GameObject;
class Transform;
struct Vector3f;

// Checks of a game object's place for native tests. Each reports at most
// one failure on results, with a fixed message, and returns whether it
// passed; neither announces an expected failure.
namespace testing
{
enum GameObjectTransformSpace : int
{
    kWorldSpace = 0, // the world position
    kLocalSpace = 1  // the local position; any value but 0 means this
};

// Passes when each component of the game object's position (world or
// local) differs from the expected one by at most 1e-6; a NaN fails. A game
// object without a Transform fails with a message ending in its name.
bool CheckGameObjectPosition(UnitTest::TestResults& results, const Vector3f& expectedPosition,
                             const GameObject* gameObject, GameObjectTransformSpace space,
                             const UnitTest::TestDetails& details);
// Passes when the game object's transform has exactly the expected parent
// (null for a root).
bool CheckGameObjectParent(UnitTest::TestResults& results, const Transform* expectedParent,
                           const GameObject* gameObject, const UnitTest::TestDetails& details);
} // namespace testing
