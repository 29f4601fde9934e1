// POSIX services: development builds, tests and Linux players.
#include <errno.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "launcher.h"
#include "locations.h"
#include "os.h"
#include "paths.h"

extern char** environ;

namespace zorv::os {
namespace {

bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string tempFolder() {
  const std::string tmp = env("TMPDIR");
  return tmp.empty() ? "/tmp" : tmp;
}

std::vector<std::string> browserCandidates() { return posixBrowsers(env, isExecutableFile); }

std::string profileFolder() { return posixProfileFolder(env, tempFolder()); }

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool makeFolders(const std::string& path) {
  const std::string clean = cleanPath(path, kPosixSeparator);
  for (size_t slash = clean.find('/', 1);; slash = clean.find('/', slash + 1)) {
    const std::string prefix = clean.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  return ::stat(clean.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<Process> start(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // glibc reports a failed exec here, so an unstartable file counts as a failed start.
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return std::nullopt;
  return Process{static_cast<std::intptr_t>(pid)};
}

void wait(Process process) {
  int status = 0;
  while (::waitpid(static_cast<pid_t>(process.handle), &status, 0) < 0 && errno == EINTR) {
  }
}

std::optional<int> waitAtMost(Process process, int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(static_cast<pid_t>(process.handle), &status, WNOHANG);
    if (ended < 0 && errno == EINTR) continue;
    if (ended < 0) return std::nullopt;  // left to `wait`, as if the browser still ran
    if (ended > 0) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void release(Process process) {
  // Reap it in the background so it leaves no zombie behind.
  try {
    std::thread([process] { wait(process); }).detach();
  } catch (const std::system_error&) {
  }
}

bool canShowWindows() {
#ifdef __linux__
  // Without an X or Wayland display a browser can only fail, and on a busy machine it takes
  // longer to give up than the launcher waits to see whether it started.
  return !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty();
#else
  return true;
#endif
}

std::vector<std::string> extraBrowserArguments() {
  // Chromium refuses to run as root with its sandbox on, and ends at once saying so.
  if (::geteuid() == 0) return {"--no-sandbox"};
  return {};
}

void tellUser(const std::string& line) {
  if (!::isatty(STDOUT_FILENO)) return;
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

Command defaultBrowserHandOff(const std::string& address) {
  const std::string program = findOnSearchPath("xdg-open", env("PATH"), isExecutableFile);
  return {program.empty() ? "xdg-open" : program, {address}};
}

void sleepMilliseconds(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void blockForever() {
  for (;;) ::pause();
}

void exitProcess(int status) { ::_exit(status); }

}  // namespace zorv::os

int main() { zorv::os::exitProcess(zorv::launcherMain()); }
