/*
 * Tests Windows argument quoting in two ways. First, each table entry must quote to its exact
 * expected form. Second, a whole command line built from the table must split back into the
 * program plus every argument. The splitting is done by a local reimplementation of the runtime's
 * rules, so the round trip proves agreement with those rules as written here.
 */
#include "cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

// Splits a command line as the Microsoft C runtime and CommandLineToArgvW do, so quoted
// arguments can be checked for coming back unchanged.
std::vector<std::string> splitWindowsCommandLine(const std::string& line) {
  std::vector<std::string> parts;
  size_t i = 0;
  // The program name: quotes group, backslashes are plain.
  std::string program;
  bool quoted = false;
  for (; i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else {
      program += line[i];
    }
  }
  parts.push_back(program);
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Trailing whitespace yields no further argument; only a quoted "" produces an empty one.
    if (i == line.size()) return parts;
    std::string argument;
    quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      // Backslashes matter only before a quote. 2n of them give n backslashes and the quote
      // toggles quoting; 2n+1 give n backslashes and a literal quote. For example, three
      // backslashes and a quote give one backslash and a quote.
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';  // "" inside quotes is a literal quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(backslashes, '\\');
        // i is checked again because the backslash run may have reached the end of the line.
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) argument += line[i++];
      }
    }
    parts.push_back(argument);
  }
}

struct QuoteCase {
  const char* argument;
  const char* quoted;
};

// Each pair is an argument and its expected quoted form, and the round-trip test reuses the same
// table, so every entry must also split back unchanged. The expected forms show trailing
// backslashes doubled only when a closing quote follows them.
const QuoteCase kQuoteCases[] = {
    {"--no-first-run", "--no-first-run"},
    {"", "\"\""},
    {"a b", "\"a b\""},
    {"tab\there", "\"tab\there\""},
    {"new\nline", "\"new\nline\""},
    {"vertical\vtab", "\"vertical\vtab\""},
    {"trailing\\", "trailing\\"},
    {"C:\\Program Files\\x", "\"C:\\Program Files\\x\""},
    {"spaced dir\\", "\"spaced dir\\\\\""},
    {"\\\\host\\share dir\\\\", "\"\\\\host\\share dir\\\\\\\\\""},
    {"say \"hi\"", "\"say \\\"hi\\\"\""},
    {"\"", "\"\\\"\""},
    {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
    {"\\\"", "\"\\\\\\\"\""},
    {"--user-data-dir=C:\\Users\\Zoë Ω\\AppData\\Local\\Zorvane\\window",
     "\"--user-data-dir=C:\\Users\\Zoë Ω\\AppData\\Local\\Zorvane\\window\""},
};

TEST(QuoteWindowsArgument, QuotesOnlyWhatNeedsIt) {
  for (const auto& c : kQuoteCases) EXPECT_EQ(quoteWindowsArgument(c.argument), c.quoted) << c.argument;
}

TEST(WindowsCommandLine, SplitsBackIntoTheSameArguments) {
  // A program path with spaces and parentheses exercises the splitter's quote-only rule for the
  // program name.
  const std::string program = "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
  std::vector<std::string> arguments;
  for (const auto& c : kQuoteCases) arguments.push_back(c.argument);
  std::vector<std::string> expected = {program};
  expected.insert(expected.end(), arguments.begin(), arguments.end());
  EXPECT_EQ(splitWindowsCommandLine(windowsCommandLine(program, arguments)), expected);
}

}  // namespace
}  // namespace zorv
