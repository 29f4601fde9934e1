/*
 * Quotes each argument so the Windows command-line splitting rules hand it back unchanged, and
 * joins them after the quoted program name.
 */
#include "cmdline.h"

namespace zorv {

std::string quoteWindowsArgument(const std::string& argument) {
  // An empty argument must be quoted, or it would vanish when the line is split.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    return argument;

  std::string quoted = "\"";
  // Each pass consumes one run of backslashes plus the character after it; the loop ends only at
  // the break.
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < argument.size() && argument[i] == '\\') {
      ++backslashes;
      ++i;
    }
    if (i == argument.size()) {
      // The closing quote follows: double the run so none of it escapes that quote.
      quoted.append(backslashes * 2, '\\');
      break;
    }
    if (argument[i] == '"') {
      // For a\"b the single backslash becomes three: two give one literal backslash back, and the
      // third escapes the quote.
      quoted.append(backslashes * 2 + 1, '\\');
      quoted += '"';
    } else {
      quoted.append(backslashes, '\\');
      quoted += argument[i];
    }
  }
  quoted += '"';
  return quoted;
}

std::string windowsCommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::string line = "\"" + program + "\"";
  for (const std::string& argument : arguments) {
    line += ' ';
    line += quoteWindowsArgument(argument);
  }
  return line;
}

}  // namespace zorv
