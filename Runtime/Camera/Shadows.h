#pragma once

// Whether the graphics device can render shadow maps. The render loops that
// draw shadows are not in this build, so the answer is no until they come.
bool CheckPlatformSupportsShadows();
