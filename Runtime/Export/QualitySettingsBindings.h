#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

struct Vector3f;

// The script class QualitySettings: the quality levels' names, the current
// level and the values of the current level, plus the device's queued
// frames and the colour space. Its rows belong to the graphics group's
// table (slot 11), after Screen's. Every call passes the main-thread check.
// A setter changes the current level only, through the manager's own
// setter (which clamps). Without a quality manager the getters answer the
// values of a new level record and the setters do nothing.

ScriptingArrayPtr QualitySettings_Get_Custom_PropNames();
int QualitySettings_CUSTOM_GetQualityLevel();
void QualitySettings_CUSTOM_SetQualityLevel(int index, unsigned char applyExpensiveChanges);
void QualitySettings_CUSTOM_IncreaseLevel(unsigned char applyExpensiveChanges);
void QualitySettings_CUSTOM_DecreaseLevel(unsigned char applyExpensiveChanges);
int QualitySettings_Get_Custom_PropPixelLightCount();
void QualitySettings_Set_Custom_PropPixelLightCount(int value);
int QualitySettings_Get_Custom_PropShadows();
void QualitySettings_Set_Custom_PropShadows(int value);
int QualitySettings_Get_Custom_PropShadowProjection();
void QualitySettings_Set_Custom_PropShadowProjection(int value);
int QualitySettings_Get_Custom_PropShadowCascades();
void QualitySettings_Set_Custom_PropShadowCascades(int value);
float QualitySettings_Get_Custom_PropShadowDistance();
void QualitySettings_Set_Custom_PropShadowDistance(float value);
int QualitySettings_Get_Custom_PropShadowResolution();
void QualitySettings_Set_Custom_PropShadowResolution(int value);
float QualitySettings_Get_Custom_PropShadowNearPlaneOffset();
void QualitySettings_Set_Custom_PropShadowNearPlaneOffset(float value);
float QualitySettings_Get_Custom_PropShadowCascade2Split();
void QualitySettings_Set_Custom_PropShadowCascade2Split(float value);
void QualitySettings_CUSTOM_INTERNAL_get_shadowCascade4Split(Vector3f* value);
void QualitySettings_CUSTOM_INTERNAL_set_shadowCascade4Split(const Vector3f* value);
int QualitySettings_Get_Custom_PropShadowmaskMode();
void QualitySettings_Set_Custom_PropShadowmaskMode(int value);
int QualitySettings_Get_Custom_PropMasterTextureLimit();
void QualitySettings_Set_Custom_PropMasterTextureLimit(int value);
int QualitySettings_Get_Custom_PropAnisotropicFiltering();
void QualitySettings_Set_Custom_PropAnisotropicFiltering(int value);
float QualitySettings_Get_Custom_PropLodBias();
void QualitySettings_Set_Custom_PropLodBias(float value);
int QualitySettings_Get_Custom_PropMaximumLODLevel();
void QualitySettings_Set_Custom_PropMaximumLODLevel(int value);
int QualitySettings_Get_Custom_PropParticleRaycastBudget();
void QualitySettings_Set_Custom_PropParticleRaycastBudget(int value);
bool QualitySettings_Get_Custom_PropSoftParticles();
void QualitySettings_Set_Custom_PropSoftParticles(unsigned char value);
bool QualitySettings_Get_Custom_PropSoftVegetation();
void QualitySettings_Set_Custom_PropSoftVegetation(unsigned char value);
bool QualitySettings_Get_Custom_PropRealtimeReflectionProbes();
void QualitySettings_Set_Custom_PropRealtimeReflectionProbes(unsigned char value);
bool QualitySettings_Get_Custom_PropBillboardsFaceCameraPosition();
void QualitySettings_Set_Custom_PropBillboardsFaceCameraPosition(unsigned char value);
// The graphics device's, the same at every level; set clamps to -1..10.
int QualitySettings_Get_Custom_PropMaxQueuedFrames();
void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value);
int QualitySettings_Get_Custom_PropVSyncCount();
void QualitySettings_Set_Custom_PropVSyncCount(int value);
int QualitySettings_Get_Custom_PropAntiAliasing();
void QualitySettings_Set_Custom_PropAntiAliasing(int value);
// Both the player settings' colour space.
int QualitySettings_Get_Custom_PropDesiredColorSpace();
int QualitySettings_Get_Custom_PropActiveColorSpace();
int QualitySettings_Get_Custom_PropBlendWeights();
void QualitySettings_Set_Custom_PropBlendWeights(int value);
int QualitySettings_Get_Custom_PropAsyncUploadTimeSlice();
void QualitySettings_Set_Custom_PropAsyncUploadTimeSlice(int value);
int QualitySettings_Get_Custom_PropAsyncUploadBufferSize();
void QualitySettings_Set_Custom_PropAsyncUploadBufferSize(int value);
float QualitySettings_Get_Custom_PropResolutionScalingFixedDPIFactor();
void QualitySettings_Set_Custom_PropResolutionScalingFixedDPIFactor(float value);
