#pragma once

// The splash screen shown before the first scene. This player shows none:
// the sequence counts as finished from the start, and beginning or drawing
// it changes nothing. Main thread.

// True when the splash screen has finished or is not shown.
bool IsSplashScreenFinished();
// True once the final fade has completed.
bool IsSplashScreenFadeComplete();
// Starts the sequence from its first state.
void BeginSplashScreen();
// Draws the current state; `clear` first clears the frame to the player
// settings' splash background colour.
void DrawSplashScreen(bool clear);
