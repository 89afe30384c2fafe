#include "Runtime/Graphics/SplashScreen.h"

bool IsSplashScreenFinished()
{
    return true;
}

bool IsSplashScreenFadeComplete()
{
    return true;
}

void BeginSplashScreen() {}

void DrawSplashScreen(bool) {}
