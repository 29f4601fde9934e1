// Where the launcher looks for a browser and keeps the window's profile, per platform.
// Pure functions over an environment lookup so both platforms' rules test anywhere.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zorv {

// Value of an environment variable; "" when unset.
using EnvLookup = std::function<std::string(const std::string& name)>;
using FileTest = std::function<bool(const std::string& path)>;

// The installed locations of Edge and Chrome, in order of preference. An unset folder
// variable leaves the relative path, which then resolves against the working folder.
std::vector<std::string> windowsBrowsers(const EnvLookup& env);

// Local application data (else the temporary folder), then "Zorvane", "window".
std::string windowsProfileFolder(const EnvLookup& env, const std::string& tempFolder);

// Edge, Chrome and Chromium as found on PATH, in order of preference; a name not found stays
// bare so that the existence test fails for it.
std::vector<std::string> posixBrowsers(const EnvLookup& env, const FileTest& isExecutable);

// $XDG_DATA_HOME (else $HOME/.local/share, else the temporary folder), then "Zorvane", "window".
std::string posixProfileFolder(const EnvLookup& env, const std::string& tempFolder);

// The first "<dir>/<name>" along the colon-separated search path that is executable
// (an empty entry is the working folder); "" when there is none.
std::string findOnSearchPath(const std::string& name, const std::string& searchPath,
                             const FileTest& isExecutable);

}  // namespace zorv
