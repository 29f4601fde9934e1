/*
 * Cleans and joins paths by string rules alone, using whichever separator the caller passes.
 * cleanPath uses volumeLength to split off a Windows drive or share prefix and rewrites that
 * prefix's slashes. It then walks the remaining elements with a stack that drops "." and resolves
 * "..". joinPath glues the non-empty parts with the separator and hands the result to cleanPath.
 * isSeparator is the single test for what counts as a separator, so every step agrees that '/' is
 * accepted under the Windows separator.
 */
#include "paths.h"

#include <vector>

namespace zorv {
namespace {

bool isSeparator(char c, char separator) {
  // Under the POSIX separator a backslash stays an ordinary character; only the Windows separator
  // also accepts '/'.
  return c == separator || (separator == kWindowsSeparator && c == '/');
}

// Length of the drive or share prefix that cleaning must leave alone.
size_t volumeLength(std::string_view path, char separator) {
  if (separator != kWindowsSeparator) return 0;
  // A drive gives 2 whether or not a separator follows, so in "C:x" the prefix is "C:" and "x"
  // stays relative.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return 2;
  // "\\host\share": both names must be present for it to be a share.
  if (path.size() >= 3 && isSeparator(path[0], separator) && isSeparator(path[1], separator) &&
      !isSeparator(path[2], separator)) {
    size_t i = 2;
    while (i < path.size() && !isSeparator(path[i], separator)) ++i;
    // A share name must follow the host's separator; "\\host" or "\\host\" alone gives 0 and is
    // cleaned as an ordinary rooted path.
    if (i + 1 < path.size() && !isSeparator(path[i + 1], separator)) {
      ++i;
      while (i < path.size() && !isSeparator(path[i], separator)) ++i;
      // For "\\host\share\..\x" this returns 12, the end of "share". The following separator then
      // marks the rest as rooted, so ".." cannot climb into the share.
      return i;
    }
  }
  return 0;
}

}  // namespace

std::string cleanPath(std::string_view path, char separator) {
  const size_t volumeEnd = volumeLength(path, separator);
  std::string volume(path.substr(0, volumeEnd));
  // Only the prefix's separators are rewritten, so "//host/share" comes out as "\\host\share"; its
  // names are never cleaned.
  for (char& c : volume)
    if (isSeparator(c, separator)) c = separator;
  const std::string_view rest = path.substr(volumeEnd);
  // rooted decides two things: a separator is written after the prefix, and ".." at the top is
  // dropped rather than kept.
  const bool rooted = !rest.empty() && isSeparator(rest[0], separator);

  std::vector<std::string_view> kept;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && isSeparator(rest[i], separator)) ++i;
    const size_t start = i;
    while (i < rest.size() && !isSeparator(rest[i], separator)) ++i;
    const std::string_view element = rest.substr(start, i - start);
    // Empty elements come from doubled or trailing separators.
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // A kept ".." cannot be cancelled by another "..". For "../../a/..", both ".." stay, "a" is
      // popped by the last "..", and the result is "../..".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!rooted) {
        kept.push_back(element);  // a relative path may climb above its start
      }
      continue;
    }
    kept.push_back(element);
  }

  std::string out = volume;
  if (rooted) out += separator;
  for (size_t k = 0; k < kept.size(); ++k) {
    if (k > 0) out += separator;
    out += kept[k];
  }
  // Only a relative path that cancels to nothing, or an empty input, is empty here; a rooted or
  // prefixed result never is.
  if (out.empty()) return ".";
  return out;
}

std::string joinPath(std::initializer_list<std::string_view> parts, char separator) {
  std::string joined;
  bool any = false;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    if (any) joined += separator;
    joined += part;
    any = true;
  }
  // Cleaning after joining removes the doubled separator when a part already ends in one. A later
  // rooted part does not reset the join: "a" and "/b" give "a/b".
  return any ? cleanPath(joined, separator) : std::string();
}

}  // namespace zorv
