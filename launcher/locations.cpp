/*
 * Builds each platform's list of browser paths and the window's profile folder from an injected
 * environment lookup and file test, so either platform's rules can run on any machine. Windows
 * paths join folder variables with backslashes. POSIX names are resolved by walking PATH with
 * findOnSearchPath. Profile folders fall back through environment variables to the temporary
 * folder, then get "Zorvane" and "window" appended.
 */
#include "locations.h"

#include "paths.h"

namespace zorv {

std::vector<std::string> windowsBrowsers(const EnvLookup& env) {
  const std::string programFiles = env("ProgramFiles");
  const std::string programFilesX86 = env("ProgramFiles(x86)");
  const std::string localAppData = env("LOCALAPPDATA");
  const char* const edge = "Microsoft\\Edge\\Application\\msedge.exe";
  const char* const chrome = "Google\\Chrome\\Application\\chrome.exe";
  // Five paths: the first browser under both program folders, then the second under both and under
  // the per-user folder. The list never shrinks; a browser that is absent is only found out when
  // its path is tried.
  return {
      joinPath({programFilesX86, edge}, kWindowsSeparator),
      joinPath({programFiles, edge}, kWindowsSeparator),
      joinPath({programFiles, chrome}, kWindowsSeparator),
      joinPath({programFilesX86, chrome}, kWindowsSeparator),
      joinPath({localAppData, chrome}, kWindowsSeparator),
  };
}

std::string windowsProfileFolder(const EnvLookup& env, const std::string& tempFolder) {
  std::string base = env("LOCALAPPDATA");
  if (base.empty()) base = tempFolder;
  return joinPath({base, "Zorvane", "window"}, kWindowsSeparator);
}

std::string findOnSearchPath(const std::string& name, const std::string& searchPath,
                             const FileTest& isExecutable) {
  size_t start = 0;
  // The <= allows one more pass after a trailing colon, so "/usr/bin:" also tries "./name". An
  // empty search path tries only "./name": start 0, end 0, dir "" becomes ".", then start 1 ends
  // the loop.
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string dir = searchPath.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = joinPath({dir, name}, kPosixSeparator);
    if (isExecutable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

std::vector<std::string> posixBrowsers(const EnvLookup& env, const FileTest& isExecutable) {
  const std::string searchPath = env("PATH");
  std::vector<std::string> found;
  for (const char* name : {"microsoft-edge-stable", "microsoft-edge", "google-chrome-stable",
                           "google-chrome", "chromium"}) {
    std::string path = findOnSearchPath(name, searchPath, isExecutable);
    found.push_back(path.empty() ? std::string(name) : path);
  }
  return found;
}

std::string posixProfileFolder(const EnvLookup& env, const std::string& tempFolder) {
  std::string base = env("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = env("HOME");
    base = home.empty() ? tempFolder : joinPath({home, ".local", "share"}, kPosixSeparator);
  }
  return joinPath({base, "Zorvane", "window"}, kPosixSeparator);
}

}  // namespace zorv
