#include "Runtime/Testing/GameObjectChecks.h"

#include <cmath>
#include <sstream>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kPositionTolerance = 1e-6f;

const Transform* TransformOf(const GameObject* gameObject)
{
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

bool FailForMissingTransform(UnitTest::TestResults& results, const GameObject* gameObject,
                             const UnitTest::TestDetails& details)
{
    // No blank before the quote and no closing quote: the message is fixed.
    const std::string message = std::string("Expected a Transform component on GameObject'") +
                                (gameObject != nullptr ? gameObject->GetName() : "");
    results.OnTestFailure(details, message.c_str());
    return false;
}

// "(x, y, z)" with each component as a double in the stream's default
// formatting (six significant digits).
void WriteVector(std::ostringstream& out, const Vector3f& value)
{
    out << "Vector3f (" << static_cast<double>(value.x) << ", " << static_cast<double>(value.y) << ", "
        << static_cast<double>(value.z) << ") ";
}

bool WithinTolerance(float expected, float actual)
{
    // Written so that a NaN difference fails.
    return std::fabs(expected - actual) <= kPositionTolerance;
}

const char* NameOf(const Transform* transform)
{
    return transform != nullptr ? transform->GetName() : "null";
}
} // namespace

bool testing::CheckGameObjectPosition(UnitTest::TestResults& results, const Vector3f& expectedPosition,
                                      const GameObject* gameObject, GameObjectTransformSpace space,
                                      const UnitTest::TestDetails& details)
{
    const Transform* transform = TransformOf(gameObject);
    if (transform == nullptr)
        return FailForMissingTransform(results, gameObject, details);
    const Vector3f actual = space == kWorldSpace ? transform->GetPosition() : transform->GetLocalPosition();
    if (WithinTolerance(expectedPosition.x, actual.x) && WithinTolerance(expectedPosition.y, actual.y) &&
        WithinTolerance(expectedPosition.z, actual.z))
        return true;

    std::ostringstream message;
    message << "Expected position ";
    WriteVector(message, expectedPosition);
    message << " but passed GameObject has position ";
    WriteVector(message, actual);
    results.OnTestFailure(details, message.str().c_str());
    return false;
}

bool testing::CheckGameObjectParent(UnitTest::TestResults& results, const Transform* expectedParent,
                                    const GameObject* gameObject, const UnitTest::TestDetails& details)
{
    const Transform* transform = TransformOf(gameObject);
    if (transform == nullptr)
        return FailForMissingTransform(results, gameObject, details);
    const Transform* actualParent = transform->GetParent();
    if (actualParent == expectedParent)
        return true;
    const std::string message = std::string("Expected Transform ") + NameOf(expectedParent) +
                                " but passed GameObjects parent was " + NameOf(actualParent);
    results.OnTestFailure(details, message.c_str());
    return false;
}
