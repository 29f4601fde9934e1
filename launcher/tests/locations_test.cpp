/*
 * Tests the browser and profile-folder lookups against a fake environment, so no real variables,
 * files or PATH are touched. FakeEnv hands out a lookup callback that reads its table and logs
 * each requested name. Tests can then check both the returned paths and which variables were
 * consulted, and in what order. An unset name reads as an empty string, which is how the tests
 * drive the fallbacks.
 */
#include "locations.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace zorv {
namespace {

// An environment from a table; records the names asked for.
struct FakeEnv {
  explicit FakeEnv(std::map<std::string, std::string> table = {}) : values(std::move(table)) {}

  std::map<std::string, std::string> values;
  // Names in the order they were asked for, duplicates included.
  std::vector<std::string> reads;

  EnvLookup lookup() {
    // The callback captures this, so it must not outlive the FakeEnv it came from.
    return [this](const std::string& name) {
      reads.push_back(name);
      const auto found = values.find(name);
      return found == values.end() ? std::string() : found->second;
    };
  }
};

TEST(WindowsBrowsers, EdgeThenChromeInTheInstallFolders) {
  FakeEnv env{{{"ProgramFiles", "C:\\Program Files"},
               {"ProgramFiles(x86)", "C:\\Program Files (x86)\\"},
               {"LOCALAPPDATA", "C:\\Users\\Zoë\\AppData\\Local"}}};
  // Order matters: the expected list fixes which install folder each browser is tried in first.
  // The trailing separator on the x86 folder must not double up in the joined paths.
  EXPECT_EQ(windowsBrowsers(env.lookup()),
            (std::vector<std::string>{
                "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
                "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe",
                "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe",
                "C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe",
                "C:\\Users\\Zoë\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe",
            }));
  // Each variable is expected to be read exactly once, in this order.
  EXPECT_EQ(env.reads, (std::vector<std::string>{"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}));
}

TEST(WindowsBrowsers, UnsetFolderLeavesTheRelativePath) {
  FakeEnv env{{{"ProgramFiles", "C:\\Program Files"}}};
  const auto found = windowsBrowsers(env.lookup());
  // With its folder unset, a candidate is joined to an empty part and comes out relative instead
  // of rooted at a drive. Index 0 depends on the x86 folder and index 4 on LOCALAPPDATA.
  EXPECT_EQ(found[0], "Microsoft\\Edge\\Application\\msedge.exe");
  EXPECT_EQ(found[4], "Google\\Chrome\\Application\\chrome.exe");
}

TEST(WindowsProfileFolder, LocalAppDataElseTemporaryFolder) {
  FakeEnv set{{{"LOCALAPPDATA", "C:\\Users\\Zoë\\AppData\\Local"}}};
  EXPECT_EQ(windowsProfileFolder(set.lookup(), "C:\\Temp"),
            "C:\\Users\\Zoë\\AppData\\Local\\Zorvane\\window");
  FakeEnv unset;
  // The fallback folder's trailing separator must vanish from the result.
  EXPECT_EQ(windowsProfileFolder(unset.lookup(), "C:\\Users\\Zoë\\AppData\\Local\\Temp\\"),
            "C:\\Users\\Zoë\\AppData\\Local\\Temp\\Zorvane\\window");
}

TEST(PosixBrowsers, FirstHitOnThePathInPreferenceOrder) {
  const std::set<std::string> executables = {"/usr/bin/chromium", "/opt/a/google-chrome",
                                             "/opt/b/google-chrome", "microsoft-edge"};
  FakeEnv env{{{"PATH", "/opt/a:/usr/bin::/opt/b"}}};
  const auto isExecutable = [&](const std::string& path) { return executables.count(path) > 0; };
  // A name found on PATH comes back under the first directory that holds it, so /opt/a wins over
  // /opt/b. Names found nowhere come back bare.
  EXPECT_EQ(posixBrowsers(env.lookup(), isExecutable),
            (std::vector<std::string>{"microsoft-edge-stable", "microsoft-edge",
                                      "google-chrome-stable", "/opt/a/google-chrome",
                                      "/usr/bin/chromium"}));
}

TEST(PosixProfileFolder, XdgDataHomeThenHomeThenTemporaryFolder) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* folder;
  };
  // Each case removes one more variable, walking the fallback chain; the trailing '/' of
  // XDG_DATA_HOME must not double up.
  const Case cases[] = {
      {{{"XDG_DATA_HOME", "/data/"}, {"HOME", "/home/zoe"}}, "/data/Zorvane/window"},
      {{{"HOME", "/home/zoe"}}, "/home/zoe/.local/share/Zorvane/window"},
      {{}, "/tmp/Zorvane/window"},
  };
  for (const auto& c : cases) {
    // A fresh FakeEnv per case keeps one case's table and read log out of the next.
    FakeEnv env{c.env};
    EXPECT_EQ(posixProfileFolder(env.lookup(), "/tmp"), c.folder);
  }
}

}  // namespace
}  // namespace zorv
