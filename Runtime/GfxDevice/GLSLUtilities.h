#pragma once

#include <cstddef>

#include "Runtime/Core/Containers/String.h"

// Text functions over GLSL sources. A program's source holds every stage,
// each stage's code inside blocks such as "#ifdef VERTEX" ... "#endif", with
// the code that all stages share outside them; the GL device cuts one
// stage's blocks out before compiling it. Pure functions, any thread.
namespace glsl
{
// The bodies of every block of source that opens with "#ifdef " +
// defineName followed by white space, concatenated in order; a body runs
// from the white space after the name up to the "#endif" that closes it
// ("#if", "#ifdef" and "#ifndef" inside it nest). An occurrence followed by
// anything else (a longer name, the end of the text) is no block. An
// unterminated block ends the search and adds nothing.
//
// When remainder is not null it receives source without those blocks: each
// block goes with its "#endif" and the one character after it (the line
// end). With no block found the remainder is the whole source. remainder
// may be &source. The result takes source's memory label; remainder keeps
// its own.
//
// A closing "#endif" followed at once by the next block's opening tag loses
// nothing of the remainder, since the character after "#endif" is the
// tag's own first character.
core::string ExtractDefineBlock(const core::string& defineName, const core::string& source, core::string* remainder);

// Whether a uniform the GL program reports is an array: arraySize above 1,
// or its name of length characters (at least 4) ends in "[0]".
// endsWithFirstIndex (may be null) receives the second half of that test.
bool IsShaderParameterArray(const char* name, size_t length, int arraySize, bool* endsWithFirstIndex);
} // namespace glsl
