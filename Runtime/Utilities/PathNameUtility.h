#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Core/Containers/StringFwd.h"

// Path names as text. The engine's separator is '/', which is also the
// separator of this platform, so every Platform variant gives the same text as
// its plain twin. None of these functions touches the file system.
//
// A result that is an unchanged copy of the path argument keeps that
// argument's memory label; any other result is labelled kMemString.

const char kPathNameSeparator = '/';
const char kPlatformPathNameSeparator = '/';

core::string AppendPathName(const core::string& first, const core::string& second);
core::string PlatformAppendPathName(const core::string& first, const core::string& second);
core::string AppendPathNameExtension(const core::string& path, const core::string& extension);
core::string AppendPathNameExtensionIfNecessary(const core::string& path, const core::string& extension);

// Points at the text after the last '.' that follows the last '/', or at a
// static empty text when there is none. Allocates nothing.
const char* GetPathNameExtension(const char* text, size_t length);
core::string GetPathNameExtension(const core::string& path);
core::string DeletePathNameExtension(const core::string& path);

std::vector<core::string> FindSeparatedPathComponents(const char* text, size_t length, char separator);
bool HasPathComponent(const core::string& path, const core::string& name);

core::string DeleteLastPathNameComponent(const core::string& path);
core::string PlatformDeleteLastPathNameComponent(const core::string& path);
core::string DeleteLastPathNameComponentWithAnySlash(const core::string& path);
core::string GetLastPathNameComponent(const core::string& path);
const char* GetLastPathNameComponent(const char* text, size_t length);
core::string PlatformGetLastPathNameComponent(const core::string& path);
core::string DeleteFirstPathNameComponent(const core::string& path);

core::string StandardizePathName(const core::string& path);
bool IsPathNameVisible(const core::string& path);

void ConvertSeparatorsToKavex(char* buffer);
void ConvertSeparatorsToPlatform(char* buffer);
void ConvertSeparatorsToPlatform(core::string& path);

// Skips prefix (compared at the start of path when absolutePrefix is set,
// searched anywhere otherwise), then every '/' that follows.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool absolutePrefix);
