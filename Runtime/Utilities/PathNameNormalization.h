#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// Path names that may come from Windows or from URLs, reduced to the engine's
// '/' form. Each function that takes a path first turns every backslash into
// '/'. They work on text only.

enum FileNameCheckResult
{
    kFileNameValid = 0,
    kFileNameInvalid = 1,          // the form of the name is wrong
    kFileNameInvalidCharacter = 2, // a forbidden character, or a leading space
};

// The nine characters no file name may contain.
extern const char* const invalidFilenameChars;

core::string RemoveMountpoint(const core::string& path);
core::string FlattenRelativePath(const core::string& path, bool forceRelative);
core::string FlattenRelativePathAndRemoveMountpoint(const core::string& path, bool forceRelative);

// Cuts as many characters as oldDirectory has from the front of path (the
// caller guarantees that path lies inside it) and joins the rest to
// newDirectory.
core::string ReplaceDirectoryInPath(const core::string& path, const core::string& oldDirectory,
                                    const core::string& newDirectory);

const char* GetInvalidFilenameChars();
bool IsValidFileNameSymbol(char c);
FileNameCheckResult CheckValidFileNameDetail(const core::string& name);
bool CheckValidFileName(const core::string& name);
// A valid file name made from name, or the empty string when it cannot be
// repaired.
core::string MakeFileNameValid(const core::string& name);

// One flat, lower-case file name from a path or URL, and back.
core::string EncodePath(const core::string& path);
core::string DecodePath(const core::string& encoded);
