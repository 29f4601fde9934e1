// Loopback TCP sockets over BSD sockets or Winsock: just what the page server and the
// liveness probe need.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv::net {

using Clock = std::chrono::steady_clock;

class Socket {
 public:
  Socket() = default;
  explicit Socket(std::intptr_t handle) : handle_(handle) {}
  Socket(Socket&& other) noexcept : handle_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { close(); }

  bool valid() const { return handle_ != kInvalid; }
  std::intptr_t handle() const { return handle_; }
  std::intptr_t release();
  void close();

  static constexpr std::intptr_t kInvalid = -1;

 private:
  std::intptr_t handle_ = kInvalid;
};

// A listener on 127.0.0.1:port; invalid when the port cannot be had.
Socket listenLoopback(std::uint16_t port);

// The next connection; invalid when the listener itself has failed for good.
Socket accept(const Socket& listener);

// Connects to 127.0.0.1:port, giving up at the deadline.
Socket connectLoopback(std::uint16_t port, Clock::time_point deadline);

// The port a listener was given (for a listener asked for port 0).
std::uint16_t localPort(const Socket& socket);

// Ends both directions of the connection whose socket handle this is, wherever the socket
// is kept; a thread waiting on it wakes up (where the platform wakes it).
void shutdown(std::intptr_t handle);

// A blocking send that makes no progress for this long fails.
void setSendTimeout(const Socket& socket, std::chrono::milliseconds timeout);

enum class Wait { kReady, kTimedOut, kFailed };

// Waits until there is something to receive (data, or the end of the stream).
Wait waitReadable(const Socket& socket, Clock::time_point deadline);

// Sends everything (blocking socket). False when the connection failed.
bool sendAll(const Socket& socket, std::string_view data);

// Sends everything before the deadline (socket from connectLoopback).
bool sendAll(const Socket& socket, std::string_view data, Clock::time_point deadline);

// Receives what is there, waiting for at least one byte. 0 at the end of the stream or on
// failure.
std::size_t receive(const Socket& socket, char* buffer, std::size_t size);

// As receive, but gives up at the deadline (socket from connectLoopback).
std::size_t receive(const Socket& socket, char* buffer, std::size_t size,
                    Clock::time_point deadline);

}  // namespace zorv::net
