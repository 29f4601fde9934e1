// Path joining and cleaning for either platform's separator, free of any OS call so the
// Windows rules can be exercised on any build machine.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zorv {

constexpr char kWindowsSeparator = '\\';
constexpr char kPosixSeparator = '/';

#ifdef _WIN32
constexpr char kPathSeparator = kWindowsSeparator;
#else
constexpr char kPathSeparator = kPosixSeparator;
#endif

// Lexically shortest equivalent path: doubled separators collapse, "." elements go, ".."
// removes the element before it ("..", at the root, is dropped). With the Windows separator
// '/' counts as a separator too and a drive ("C:") or share ("\\host\share") prefix is kept.
// An empty result is ".".
std::string cleanPath(std::string_view path, char separator = kPathSeparator);

// Joins the non-empty parts with the separator and cleans the result; no parts, or only
// empty ones, give "".
std::string joinPath(std::initializer_list<std::string_view> parts,
                     char separator = kPathSeparator);

}  // namespace zorv
