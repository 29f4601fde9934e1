// A one-shot HTTP GET on the loopback interface that reads only the status.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zorv::http {

// Status of GET `path` on 127.0.0.1:port. Connecting, sending and reading the reply's head
// must all finish within `timeout`; nothing when they do not or the reply is not HTTP.
// The body is left unread.
std::optional<int> probeStatus(std::uint16_t port, const std::string& path,
                               std::chrono::milliseconds timeout);

}  // namespace zorv::http
