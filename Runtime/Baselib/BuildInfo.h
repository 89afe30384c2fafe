#pragma once

#include <cstdint>

// Which build of the engine is running; fixed when the engine is built.
const char* GetKavexBuildBranchName();
const char* GetKavexBuildFullVersion();         // "1.0.0 (0123456789ab)"
const char* GetKavexBuildFullVersionNoSpaces(); // "1.0.0_0123456789ab"
uint64_t GetKavexBuildTimeSinceEpoch();
uint32_t GetKavexBuildNumericRevision(); // the first six hexadecimal digits of the revision
