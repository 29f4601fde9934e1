// Building a Windows command line. CreateProcess takes one string which the started program
// splits again (CommandLineToArgvW and the C runtime use the same rules), so every argument
// is quoted such that those rules give it back unchanged. Kept free of Windows headers so the
// rules can be tested on any build machine.
#pragma once

#include <string>
#include <vector>

namespace zorv {

// One argument, quoted only when it needs to be: when empty or holding a space, tab,
// line feed, vertical tab or double quote. Inside quotes a run of backslashes is doubled
// when a quote (the closing one, or an escaped literal one) follows it.
std::string quoteWindowsArgument(const std::string& argument);

// The program (always quoted: the program name is split by quotes alone, without backslash
// escapes, and a path cannot hold a quote) followed by each quoted argument.
std::string windowsCommandLine(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace zorv
