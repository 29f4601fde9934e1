// The operating-system services the launcher needs, one implementation per platform:
// os_win32.cpp for the product, os_posix.cpp for development and Linux players.
// Texts are UTF-8 on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv::os {

// Value of an environment variable; "" when unset.
std::string env(const std::string& name);

std::string tempFolder();

// The browser executables worth trying, in order of preference (existence not checked).
std::vector<std::string> browserCandidates();

// Where the browser window keeps its own profile (not created here).
std::string profileFolder();

// Whether anything exists at the path.
bool exists(const std::string& path);

// Creates the folder and every missing parent with permission bits 0755 (where the platform
// has them). Returns false when the folder is not there afterwards.
bool makeFolders(const std::string& path);

// A started program.
struct Process {
  std::intptr_t handle = 0;
};

// Starts the program at the path (no search) with the arguments, without a shell.
std::optional<Process> start(const std::string& program, const std::vector<std::string>& arguments);

// Blocks until the process ends; its status is not reported.
void wait(Process process);

// Waits at most `milliseconds` for the process to end. Its exit status when it ended in time
// (a process ended by a signal counts as non-zero), and the process is then done with;
// nothing while it still runs, and it still needs `wait` or `release`.
std::optional<int> waitAtMost(Process process, int milliseconds);

// Lets the process run on without anyone waiting for it.
void release(Process process);

// Whether a browser window can be shown at all: false where there is no graphical session.
bool canShowWindows();

// Arguments the browser needs after the window's own on this platform and account.
std::vector<std::string> extraBrowserArguments();

// One line for whoever started the launcher from a terminal; nothing without one.
void tellUser(const std::string& line);

// The program and arguments that hand an address to the system's default browser.
struct Command {
  std::string program;
  std::vector<std::string> arguments;
};
Command defaultBrowserHandOff(const std::string& address);

void sleepMilliseconds(int milliseconds);

// Parks the calling thread for good; other threads keep running.
[[noreturn]] void blockForever();

// Ends the process at once with the status, whatever other threads are doing.
[[noreturn]] void exitProcess(int status);

}  // namespace zorv::os
