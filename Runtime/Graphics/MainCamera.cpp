#include "Runtime/Graphics/MainCamera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Camera;

namespace
{
const uint32_t kMainCameraTag = 5;
}

Kavex::Component* FindMainCamera()
{
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    const Kavex::Type* const camera = TypeOf<Camera>();
    for (GameObject* gameObject : tagged)
    {
        Kavex::Component* component = gameObject->QueryComponentByType(camera);
        if (component != nullptr && component->GetEnabled())
            return component;
    }
    return nullptr;
}
