#pragma once

// The script class Time: the time manager's clocks, frame counters and
// time-step settings, as 23 static properties. Every call passes the
// main-thread check first. The getters read the manager's fields as they
// are (the double clocks narrowed to float); the four clamped setters go
// through the manager, and the capture frame rate is stored unchanged.
// Without a time manager the getters answer 0 and the setters do nothing.

float Time_Get_Custom_PropTime();
float Time_Get_Custom_PropTimeSinceLevelLoad();
float Time_Get_Custom_PropDeltaTime();
float Time_Get_Custom_PropFixedTime();
float Time_Get_Custom_PropUnscaledTime();
float Time_Get_Custom_PropFixedUnscaledTime();
float Time_Get_Custom_PropUnscaledDeltaTime();
float Time_Get_Custom_PropFixedUnscaledDeltaTime();
float Time_Get_Custom_PropFixedDeltaTime();
// Clamped to [0.0001, 10]; raises the maximum delta time to the new step.
void Time_Set_Custom_PropFixedDeltaTime(float value);
float Time_Get_Custom_PropMaximumDeltaTime();
// At least the fixed delta time.
void Time_Set_Custom_PropMaximumDeltaTime(float value);
float Time_Get_Custom_PropSmoothDeltaTime();
float Time_Get_Custom_PropMaximumParticleDeltaTime();
// At least the fixed delta time.
void Time_Set_Custom_PropMaximumParticleDeltaTime(float value);
float Time_Get_Custom_PropTimeScale();
// Outside [0, 100] (or not a number): an error, and the scale is kept.
void Time_Set_Custom_PropTimeScale(float value);
int Time_Get_Custom_PropFrameCount();
int Time_Get_Custom_PropRenderedFrameCount();
float Time_Get_Custom_PropRealtimeSinceStartup();
int Time_Get_Custom_PropCaptureFramerate();
// Stored as given: 0 or less turns capture off.
void Time_Set_Custom_PropCaptureFramerate(int value);
bool Time_Get_Custom_PropInFixedTimeStep();
