// Windows services: the shipped launcher (GUI subsystem, so it never opens a console).
#include <windows.h>

#include <string>

#include "cmdline.h"
#include "launcher.h"
#include "locations.h"
#include "os.h"
#include "paths.h"

namespace zorv::os {
namespace {

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

// Calls a "fill this buffer, or tell me the size you need" function until the text fits.
template <typename Fill>
std::wstring fetchText(Fill fill) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

}  // namespace

std::string env(const std::string& name) {
  const std::wstring wideName = widen(name);
  return narrow(fetchText([&](wchar_t* buffer, DWORD size) {
    return ::GetEnvironmentVariableW(wideName.c_str(), buffer, size);
  }));
}

std::string tempFolder() {
  return cleanPath(narrow(fetchText([](wchar_t* buffer, DWORD size) {
    return ::GetTempPathW(size, buffer);
  })));
}

std::vector<std::string> browserCandidates() { return windowsBrowsers(env); }

std::string profileFolder() { return windowsProfileFolder(env, tempFolder()); }

bool exists(const std::string& path) {
  return ::GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool makeFolders(const std::string& path) {
  // Windows has no permission bits to give; the folder inherits its parent's access rules.
  const std::string clean = cleanPath(path);
  for (size_t i = 0; i <= clean.size(); ++i) {
    if (i < clean.size() && clean[i] != '\\') continue;
    const std::wstring prefix = widen(clean.substr(0, i));
    if (prefix.empty() || (prefix.size() == 2 && prefix[1] == L':')) continue;  // root or drive
    ::CreateDirectoryW(prefix.c_str(), nullptr);  // fails harmlessly for existing folders
  }
  const DWORD attributes = ::GetFileAttributesW(widen(clean).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<Process> start(const std::string& program, const std::vector<std::string>& arguments) {
  const std::wstring application = widen(program);
  std::wstring commandLine = widen(windowsCommandLine(program, arguments));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // No handle inheritance: the browser must not keep the listening socket alive.
  if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &info))
    return std::nullopt;
  ::CloseHandle(info.hThread);
  return Process{reinterpret_cast<std::intptr_t>(info.hProcess)};
}

void wait(Process process) {
  const HANDLE handle = reinterpret_cast<HANDLE>(process.handle);
  ::WaitForSingleObject(handle, INFINITE);
  ::CloseHandle(handle);
}

std::optional<int> waitAtMost(Process process, int milliseconds) {
  const HANDLE handle = reinterpret_cast<HANDLE>(process.handle);
  // A failed wait is left to `wait`, as if the browser still ran.
  if (::WaitForSingleObject(handle, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD status = 0;
  if (!::GetExitCodeProcess(handle, &status)) status = 1;
  ::CloseHandle(handle);
  return static_cast<int>(status);
}

void release(Process process) { ::CloseHandle(reinterpret_cast<HANDLE>(process.handle)); }

bool canShowWindows() { return true; }

// The browser runs sandboxed under any Windows account; the window's own arguments suffice.
std::vector<std::string> extraBrowserArguments() { return {}; }

// A GUI-subsystem program has no terminal to write to.
void tellUser(const std::string&) {}

Command defaultBrowserHandOff(const std::string& address) {
  // The system folder's copy by full path, so no rundll32 planted beside the launcher or in
  // the working folder is picked up instead.
  const std::string system = narrow(fetchText([](wchar_t* buffer, DWORD size) {
    return ::GetSystemDirectoryW(buffer, size);
  }));
  return {joinPath({system, "rundll32.exe"}), {"url.dll,FileProtocolHandler", address}};
}

void sleepMilliseconds(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

void blockForever() {
  for (;;) ::Sleep(INFINITE);
}

void exitProcess(int status) { ::ExitProcess(static_cast<UINT>(status)); }

}  // namespace zorv::os

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  zorv::os::exitProcess(zorv::launcherMain());
}
