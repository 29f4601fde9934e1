// The launcher: makes sure one copy serves the embedded page on the loopback interface and
// opens it in a browser application window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "http_server.h"

namespace zorv {

inline constexpr char kVersion[] = "0.29";
inline constexpr std::uint16_t kPort = 18519;
inline constexpr char kPageAddress[] = "http://127.0.0.1:18519/";
inline constexpr char kLivenessPath[] = "/zorv-ping";

// The browser executables to try, in order (whether they exist is not checked).
std::vector<std::string> browsers();

// The window's own profile folder, created (with its parents) if it can be.
std::string profileDir();

// The browser command line: an application window on the address with its own profile.
std::vector<std::string> browserArguments(const std::string& address, const std::string& profile);

// Starts the first browser that exists and starts, and waits until it ends. A browser that
// fails within a short grace time counts as not started. False when no browser could be
// started, or there is no graphical session to show a window in.
bool openWindow(const std::string& address);

// Hands the address to the system's default browser and returns at once.
void openDefault(const std::string& address);

// Whether a copy already serves the page: its liveness route answers 200 in time.
bool running();

// The liveness route and the page, which answers "/" and "/index.html" and 404 otherwise.
http::Router makeRouter();

// The program: returns the process status, or never returns while it serves with no window.
int launcherMain();

}  // namespace zorv
