#pragma once

#include <cstdint>

// The names of the engine's string types, for headers that only declare
// functions or members taking or returning them by reference or value.
// Runtime/Core/Containers/String.h defines them; a file that builds, copies
// or reads a string includes that.

enum MemLabelIdentifier : int32_t;

namespace core
{
template<typename TChar>
class basic_string;

typedef basic_string<char> string;
typedef basic_string<wchar_t> wstring;

template<MemLabelIdentifier kLabelIdentifier>
class string_with_label;
} // namespace core
