#pragma once

namespace Kavex
{
class Component;
}

// The first enabled Camera of the game objects tagged "MainCamera"; null
// when none (and always while this build has no Camera).
Kavex::Component* FindMainCamera();
