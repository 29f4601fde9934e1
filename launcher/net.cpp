/*
 * Gives loopback IPv4 TCP one interface over Winsock and BSD sockets, through a move-only Socket
 * that owns its handle as an intptr_t. The private helpers map each platform's error codes,
 * non-blocking switch and socket creation onto one set of names, and waitReady turns a deadline
 * into select or poll calls. The server side listens, accepts and does blocking I/O. The client
 * side makes its socket non-blocking, so every step can give up at a deadline.
 */
#include "net.h"

#include <algorithm>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zorv::net {
namespace {

#ifdef _WIN32
using NativeSocket = SOCKET;
using IoSize = int;

void startSockets() {
  // The static local runs WSAStartup once, even across threads; its result is ignored, and a
  // failure then surfaces as socket() failing.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

// Winsock has no EINTR-style interruption to retry, so the retry branches never fire here.
bool interrupted() { return false; }
// A non-blocking Winsock connect that is still under way reports WSAEWOULDBLOCK rather than an
// in-progress code.
bool connectPending() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }
bool wouldBlock() { return ::WSAGetLastError() == WSAEWOULDBLOCK; }
void closeNative(NativeSocket s) { ::closesocket(s); }
bool setNonBlocking(NativeSocket s) {
  u_long on = 1;
  return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
NativeSocket newSocket() { return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); }
constexpr int kSendFlags = 0;
#else
using NativeSocket = int;
using IoSize = size_t;

void startSockets() {}
bool interrupted() { return errno == EINTR; }
bool connectPending() { return errno == EINPROGRESS; }
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }
void closeNative(NativeSocket s) { ::close(s); }
bool setNonBlocking(NativeSocket s) {
  const int flags = ::fcntl(s, F_GETFL);
  return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
// Close-on-exec: a started browser must not inherit the port.
NativeSocket newSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
// A peer that hangs up mid-reply must not end the process with SIGPIPE.
constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

NativeSocket native(const Socket& socket) { return static_cast<NativeSocket>(socket.handle()); }

// Port and address go in network byte order, so 18519 is stored byte-swapped on little-endian
// machines.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Waits until the socket is ready to read (or write).
Wait waitReady(const Socket& socket, bool forWrite, Clock::time_point deadline) {
  // The remaining time is recomputed on each pass, so a poll cut short by a signal only waits out
  // what is left. Less than 1 ms left counts as timed out.
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Wait::kTimedOut;
#ifdef _WIN32
    // select rather than WSAPoll: older WSAPoll never reports a refused connection.
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(native(socket), forWrite ? &writable : &readable);
    FD_SET(native(socket), &failed);
    // Milliseconds are split for timeval: 1500 becomes 1 s and 500000 µs.
    timeval timeout{static_cast<long>(left.count() / 1000),
                    static_cast<long>(left.count() % 1000 * 1000)};
    const int ready = ::select(0, &readable, &writable, &failed, &timeout);
    // The failed set is where select reports a refused non-blocking connect.
    if (ready < 0 || FD_ISSET(native(socket), &failed)) return Wait::kFailed;
    if (ready > 0) return Wait::kReady;
#else
    pollfd entry{native(socket), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0 && !interrupted()) return Wait::kFailed;
    // poll also returns POLLERR or POLLHUP unasked; those come back as kReady, and the following
    // recv or getsockopt sees the error.
    if (ready > 0) return Wait::kReady;
#endif
  }
}

}  // namespace

// The self-check matters: close() would otherwise discard the very handle about to be taken.
Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.release();
  }
  return *this;
}

// Leaves kInvalid behind, so the destructor of the emptied Socket closes nothing.
std::intptr_t Socket::release() {
  const std::intptr_t handle = handle_;
  handle_ = kInvalid;
  return handle;
}

void Socket::close() {
  if (valid()) closeNative(static_cast<NativeSocket>(release()));
}

Socket listenLoopback(std::uint16_t port) {
  startSockets();
  // A failed socket() gives -1 or INVALID_SOCKET, both read back as kInvalid, so valid() is false.
  Socket listener(static_cast<std::intptr_t>(newSocket()));
  if (!listener.valid()) return {};
#ifndef _WIN32
  // Lets a new copy take the port while connections of an ended one linger in TIME_WAIT;
  // a live listener still keeps it. (On Windows the option would let two listeners share
  // the port, so it stays off there.)
  const int on = 1;
  ::setsockopt(native(listener), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
  const sockaddr_in address = loopback(port);
  // Bind fails while another process listens on the port, which makes the result invalid.
  if (::bind(native(listener), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(native(listener), SOMAXCONN) != 0)
    return {};
  return listener;
}

Socket accept(const Socket& listener) {
  // The pause goes 5, 10, 20 and so on up to 640, then stays at 1000 ms. EBADF, EINVAL and
  // ENOTSOCK mean the listener itself is gone, for example after shutdown from another thread, and
  // end the loop. ECONNABORTED is a client that left before being accepted, so it retries without
  // pausing.
  for (int pause = 0;;) {
#ifdef _WIN32
    const NativeSocket s = ::accept(native(listener), nullptr, nullptr);
    if (s != INVALID_SOCKET) return Socket(static_cast<std::intptr_t>(s));
    const int error = ::WSAGetLastError();
    if (error == WSAENOTSOCK || error == WSAEINVAL || error == WSANOTINITIALISED) return {};
#else
    const NativeSocket s = ::accept4(native(listener), nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0) return Socket(s);
    if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) return {};
    if (interrupted() || errno == ECONNABORTED) continue;
#endif
    // Out of descriptors or memory: back off instead of spinning, then try again.
    pause = std::min(pause == 0 ? 5 : pause * 2, 1000);
#ifdef _WIN32
    ::Sleep(static_cast<DWORD>(pause));
#else
    ::usleep(static_cast<useconds_t>(pause) * 1000);
#endif
  }
}

Socket connectLoopback(std::uint16_t port, Clock::time_point deadline) {
  startSockets();
  Socket socket(static_cast<std::intptr_t>(newSocket()));
  if (!socket.valid() || !setNonBlocking(native(socket))) return {};
  const sockaddr_in address = loopback(port);
  if (::connect(native(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return socket;
  // Writability only says the connect finished; SO_ERROR says whether it worked. With nothing
  // listening it holds the refusal, and the socket is dropped.
  if (!connectPending() || waitReady(socket, true, deadline) != Wait::kReady) return {};
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                   &length) != 0 ||
      error != 0)
    return {};
  return socket;
}

std::uint16_t localPort(const Socket& socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  // 0 on failure, a port the system never assigns to a bound socket.
  if (::getsockname(native(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

// Works on the raw handle, so one thread can wake another blocked in accept or recv on a Socket it
// does not own.
void shutdown(std::intptr_t handle) {
#ifdef _WIN32
  ::shutdown(static_cast<NativeSocket>(handle), SD_BOTH);
#else
  ::shutdown(static_cast<NativeSocket>(handle), SHUT_RDWR);
#endif
}

void setSendTimeout(const Socket& socket, std::chrono::milliseconds timeout) {
#ifdef _WIN32
  const DWORD value = static_cast<DWORD>(timeout.count());
#else
  // Split into seconds and microseconds as in waitReady; Winsock takes plain milliseconds. The
  // setsockopt result is ignored.
  const timeval value{static_cast<time_t>(timeout.count() / 1000),
                      static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
#endif
  ::setsockopt(native(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&value),
               sizeof value);
}

Wait waitReadable(const Socket& socket, Clock::time_point deadline) {
  return waitReady(socket, false, deadline);
}

// A partial send trims what went out and loops. A return of 0 or an error, including a timeout set
// by setSendTimeout, fails the whole send.
bool sendAll(const Socket& socket, std::string_view data) {
  while (!data.empty()) {
    // Winsock takes an int count: hand it at most 1 GiB at a time.
    const size_t chunk = std::min<size_t>(data.size(), size_t{1} << 30);
    const auto sent = ::send(native(socket), data.data(), static_cast<IoSize>(chunk), kSendFlags);
    if (sent < 0 && interrupted()) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

bool sendAll(const Socket& socket, std::string_view data, Clock::time_point deadline) {
  while (!data.empty()) {
    if (waitReady(socket, true, deadline) != Wait::kReady) return false;
    const size_t chunk = std::min<size_t>(data.size(), size_t{1} << 30);
    const auto sent = ::send(native(socket), data.data(), static_cast<IoSize>(chunk), kSendFlags);
    // A would-block result goes back through waitReady, so the retries stop at the deadline.
    if (sent < 0 && (interrupted() || wouldBlock())) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

std::size_t receive(const Socket& socket, char* buffer, std::size_t size) {
  // The cap means one call may return fewer bytes than asked for even when more are waiting.
  const size_t chunk = std::min<size_t>(size, size_t{1} << 30);
  for (;;) {
    const auto got = ::recv(native(socket), buffer, static_cast<IoSize>(chunk), 0);
    if (got < 0 && interrupted()) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

std::size_t receive(const Socket& socket, char* buffer, std::size_t size,
                    Clock::time_point deadline) {
  const size_t chunk = std::min<size_t>(size, size_t{1} << 30);
  for (;;) {
    // A timeout or a failed wait returns 0, the same as the end of the stream.
    if (waitReady(socket, false, deadline) != Wait::kReady) return 0;
    const auto got = ::recv(native(socket), buffer, static_cast<IoSize>(chunk), 0);
    if (got < 0 && (interrupted() || wouldBlock())) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

}  // namespace zorv::net
