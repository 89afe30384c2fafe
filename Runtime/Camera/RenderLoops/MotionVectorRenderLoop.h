#pragma once

// Whether cameras can render motion vectors. There is no motion vector pass
// in this build, so the answer is no until it comes.
bool SupportsMotionVectors();
