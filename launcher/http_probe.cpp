/*
 * Sends one GET with Connection: close, reads until the blank line that ends the reply head, and
 * parses the status from the status line. One deadline, fixed at the start, bounds connecting,
 * sending and every receive.
 */
#include "http_probe.h"

#include <charconv>

#include "net.h"

namespace zorv::http {

std::optional<int> probeStatus(std::uint16_t port, const std::string& path,
                               std::chrono::milliseconds timeout) {
  const auto deadline = net::Clock::now() + timeout;
  net::Socket socket = net::connectLoopback(port, deadline);
  if (!socket.valid()) return std::nullopt;
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                              std::to_string(port) + "\r\nConnection: close\r\n\r\n";
  if (!net::sendAll(socket, request, deadline)) return std::nullopt;

  // Read up to the end of the head; a reply whose head never ends counts as failed.
  std::string reply;
  while (reply.find("\r\n\r\n") == std::string::npos) {
    // Caps the buffered head at 64 KiB so an endless head cannot grow memory without limit.
    if (reply.size() > 65536) return std::nullopt;
    char chunk[4096];
    const size_t got = net::receive(socket, chunk, sizeof chunk, deadline);
    // Zero bytes received counts as failure, since the head is still incomplete.
    if (got == 0) return std::nullopt;
    reply.append(chunk, got);
  }
  // "HTTP/1.x NNN reason"
  if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12 || reply[8] != ' ') return std::nullopt;
  int status = 0;
  // In "HTTP/1.1 200 OK" the digits sit at 9 to 11; a shorter number such as "20 " stops early and
  // is rejected by the end check.
  const auto [end, error] = std::from_chars(reply.data() + 9, reply.data() + 12, status);
  if (error != std::errc() || end != reply.data() + 12) return std::nullopt;
  return status;
}

}  // namespace zorv::http
