#include "launcher.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "http_probe.h"
#include "net.h"
#include "os.h"
#include "page.h"

namespace zorv {
namespace {

// A browser that ends this soon with a failure status never showed a window (refused to run,
// no display to open one on); one that ran longer was a window the player closed.
constexpr int kStartGraceMilliseconds = 2000;

// The page server's guards against connections that hold on without asking for anything.
constexpr http::Limits kServerLimits{std::chrono::seconds(10), std::chrono::seconds(30),
                                     std::chrono::seconds(30), 256};

}  // namespace

std::vector<std::string> browsers() { return os::browserCandidates(); }

std::string profileDir() {
  std::string folder = os::profileFolder();
  os::makeFolders(folder);  // a browser started without it still runs
  return folder;
}

std::vector<std::string> browserArguments(const std::string& address, const std::string& profile) {
  return {
      "--app=" + address,
      "--user-data-dir=" + profile,
      "--start-maximized",
      "--autoplay-policy=no-user-gesture-required",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-features=Translate",
      "--window-name=Zorvane",
  };
}

bool openWindow(const std::string& address) {
  if (!os::canShowWindows()) return false;
  for (const std::string& browser : browsers()) {
    if (!os::exists(browser)) continue;
    std::vector<std::string> arguments = browserArguments(address, profileDir());
    for (std::string& extra : os::extraBrowserArguments()) arguments.push_back(std::move(extra));
    const auto process = os::start(browser, arguments);
    if (!process) continue;
    const std::optional<int> earlyEnd = os::waitAtMost(*process, kStartGraceMilliseconds);
    if (earlyEnd && *earlyEnd != 0) continue;
    if (!earlyEnd) os::wait(*process);
    return true;
  }
  return false;
}

void openDefault(const std::string& address) {
  const os::Command handOff = os::defaultBrowserHandOff(address);
  if (const auto process = os::start(handOff.program, handOff.arguments)) os::release(*process);
}

bool running() {
  return http::probeStatus(kPort, kLivenessPath, std::chrono::milliseconds(800)) == 200;
}

http::Router makeRouter() {
  http::Router router;
  router.handle(kLivenessPath, [](const http::Request&, http::Response& response) {
    char text[32];
    std::snprintf(text, sizeof text, "zorv %s", kVersion);
    response.text = text;
  });
  router.handle("/", [](const http::Request& request, http::Response& response) {
    if (request.path != "/" && request.path != "/index.html") return http::notFound(response);
    const std::string_view page = compressedPage();
    response.headers = {{"Content-Type", "text/html; charset=utf-8"},
                        {"Content-Encoding", "gzip"},
                        {"Cache-Control", "no-store"},
                        {"Content-Length", std::to_string(page.size())}};
    response.bytes = page;  // sent as stored, never decompressed
  });
  return router;
}

int launcherMain() {
  if (running()) {
    if (!openWindow(kPageAddress)) openDefault(kPageAddress);
    return 0;
  }

  // Lives as long as the process: connection threads keep using it until the very end.
  static const http::Router router = makeRouter();
  net::Socket listener = net::listenLoopback(kPort);
  if (!listener.valid()) os::exitProcess(1);
  std::thread([listener = std::move(listener)] {
    http::serve(listener, router, kServerLimits);
  }).detach();
  os::sleepMilliseconds(150);
  os::tellUser(std::string("Zorvane is serving the game at ") + kPageAddress);

  if (openWindow(kPageAddress)) return 0;
  os::tellUser(std::string("No browser window could be opened: open ") + kPageAddress +
               " in a web browser to play (Ctrl+C stops the server).");
  openDefault(kPageAddress);
  os::blockForever();
}

}  // namespace zorv
