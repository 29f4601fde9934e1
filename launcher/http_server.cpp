#include "http_server.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace zorv::http {
namespace {

// The whole request head may take this much, as browsers and common servers allow.
constexpr size_t kMaxHeadBytes = (size_t{1} << 20) + 4096;
constexpr size_t kMaxChunkLineBytes = 4096;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Whether a comma-separated header value lists the token.
bool listsToken(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (equalsIgnoringCase(trim(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

std::string httpDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
                utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                utc.tm_sec);
  return text;
}

// Buffered reading from one connection. Every wait for more bytes ends after the idle time,
// and at the deadline (the end of the time allowed for a request head) if one is set.
class Reader {
 public:
  Reader(const net::Socket& socket, std::chrono::milliseconds idle)
      : socket_(socket), idle_(idle) {}

  enum class Line { kOk, kEnd, kTooLong };

  void setDeadline(net::Clock::time_point deadline) { deadline_ = deadline; }
  bool hasBuffered() const { return start_ < buffer_.size(); }

  // The next line without its CR LF (a bare LF ends a line too), counting its bytes against
  // `budget`.
  Line readLine(std::string& line, size_t& budget) {
    for (size_t scanned = 0;;) {
      const size_t newline = buffer_.find('\n', start_ + scanned);
      if (newline != std::string::npos) {
        const size_t length = newline + 1 - start_;
        if (length > budget) return Line::kTooLong;
        budget -= length;
        line.assign(buffer_, start_, newline - start_);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start_ = newline + 1;
        return Line::kOk;
      }
      scanned = buffer_.size() - start_;
      if (scanned > budget) return Line::kTooLong;
      if (!fill()) return Line::kEnd;
    }
  }

  // Reads and drops `count` bytes.
  bool skip(std::uint64_t count) {
    while (count > 0) {
      if (start_ == buffer_.size() && !fill()) return false;
      const size_t take = static_cast<size_t>(std::min<std::uint64_t>(count, buffer_.size() - start_));
      start_ += take;
      count -= take;
    }
    return true;
  }

 private:
  bool fill() {
    if (start_ > 0) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    const net::Clock::time_point deadline = std::min(net::Clock::now() + idle_, deadline_);
    if (net::waitReadable(socket_, deadline) != net::Wait::kReady) return false;
    char chunk[16384];
    const size_t got = net::receive(socket_, chunk, sizeof chunk);
    if (got == 0) return false;
    buffer_.append(chunk, got);
    return true;
  }

  const net::Socket& socket_;
  const std::chrono::milliseconds idle_;
  net::Clock::time_point deadline_ = net::Clock::time_point::max();
  std::string buffer_;
  size_t start_ = 0;
};

bool parseLength(std::string_view text, std::uint64_t& value, int base = 10) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Drops a chunked request body, trailers included.
bool skipChunkedBody(Reader& reader) {
  std::string line;
  for (;;) {
    size_t budget = kMaxChunkLineBytes;
    if (reader.readLine(line, budget) != Reader::Line::kOk) return false;
    std::uint64_t size = 0;
    if (!parseLength(trim(std::string_view(line).substr(0, line.find(';'))), size, 16)) return false;
    if (size == 0) break;
    if (!reader.skip(size)) return false;
    budget = kMaxChunkLineBytes;
    if (reader.readLine(line, budget) != Reader::Line::kOk || !line.empty()) return false;
  }
  for (size_t budget = kMaxHeadBytes;;) {
    if (reader.readLine(line, budget) != Reader::Line::kOk) return false;
    if (line.empty()) return true;
  }
}

// The path and query of a request target: origin form "/p?q", absolute form
// "http://host/p?q" (which servers must accept), or "*".
bool splitTarget(std::string_view target, Request& request) {
  if (target == "*") {
    request.path = "*";
    return true;
  }
  if (target.empty()) return false;
  if (target.front() != '/') {
    const size_t scheme = target.find("://");
    if (scheme == std::string_view::npos || !(equalsIgnoringCase(target.substr(0, scheme), "http") ||
                                              equalsIgnoringCase(target.substr(0, scheme), "https")))
      return false;
    const size_t pathStart = target.find_first_of("/?", scheme + 3);
    target = pathStart == std::string_view::npos ? std::string_view("/") : target.substr(pathStart);
    if (target.front() == '?') {
      request.query = std::string(target.substr(1));
      request.path = "/";
      return true;
    }
  }
  const size_t question = target.find('?');
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  return percentDecode(target.substr(0, question), request.path);
}

std::string head(int status, const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
  for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
  text += "\r\n";
  return text;
}

// A reply the server makes itself when the request cannot be handled; the connection closes.
void sendError(const net::Socket& socket, int status) {
  const std::string body = std::to_string(status) + " " + reasonPhrase(status);
  net::sendAll(socket, head(status, {{"Content-Type", "text/plain; charset=utf-8"},
                                     {"Content-Length", std::to_string(body.size())},
                                     {"Date", httpDate()},
                                     {"Connection", "close"}}) +
                           body);
}

// Serves one request; false when the connection is to close.
bool serveRequest(const net::Socket& socket, Reader& reader, const Router& router) {
  size_t budget = kMaxHeadBytes;
  std::string line;
  Reader::Line got = reader.readLine(line, budget);
  if (got == Reader::Line::kEnd) return false;
  if (got == Reader::Line::kTooLong) return sendError(socket, 431), false;

  // Request line: method SP target SP version.
  const size_t firstSpace = line.find(' ');
  const size_t lastSpace = line.rfind(' ');
  if (firstSpace == std::string::npos || lastSpace == firstSpace) return sendError(socket, 400), false;
  Request request;
  request.method = line.substr(0, firstSpace);
  const std::string target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const std::string version = line.substr(lastSpace + 1);
  if (!isToken(request.method) || target.find(' ') != std::string::npos ||
      version.rfind("HTTP/", 0) != 0)
    return sendError(socket, 400), false;
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return sendError(socket, 505), false;
  if (!splitTarget(target, request)) return sendError(socket, 400), false;

  bool close = version == "HTTP/1.0";
  bool expectContinue = false;
  std::optional<std::uint64_t> contentLength;
  std::string transferEncoding;
  for (;;) {
    got = reader.readLine(line, budget);
    if (got == Reader::Line::kEnd) return false;
    if (got == Reader::Line::kTooLong) return sendError(socket, 431), false;
    if (line.empty()) break;
    const size_t colon = line.find(':');
    if (colon == std::string::npos || !isToken(std::string_view(line).substr(0, colon)))
      return sendError(socket, 400), false;
    const std::string_view name = std::string_view(line).substr(0, colon);
    const std::string_view value = trim(std::string_view(line).substr(colon + 1));
    if (equalsIgnoringCase(name, "Content-Length")) {
      std::uint64_t length = 0;
      if (!parseLength(value, length) || (contentLength && *contentLength != length))
        return sendError(socket, 400), false;
      contentLength = length;
    } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
      if (!transferEncoding.empty()) transferEncoding += ',';
      transferEncoding += value;
    } else if (equalsIgnoringCase(name, "Connection")) {
      if (listsToken(value, "close")) close = true;
    } else if (equalsIgnoringCase(name, "Expect")) {
      expectContinue = equalsIgnoringCase(value, "100-continue");
    }
  }

  // The handlers take no body, but it must be read off the connection before the next request;
  // it may take as long as it keeps coming.
  reader.setDeadline(net::Clock::time_point::max());
  const bool chunked = !transferEncoding.empty();
  if (chunked && !equalsIgnoringCase(trim(transferEncoding), "chunked"))
    return sendError(socket, 501), false;
  const bool hasBody = chunked || contentLength.value_or(0) > 0;
  if (hasBody && expectContinue && version == "HTTP/1.1" &&
      !net::sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n"))
    return false;
  if (chunked ? !skipChunkedBody(reader) : !reader.skip(contentLength.value_or(0)))
    return sendError(socket, 400), false;

  Response response;
  router.dispatch(request, response);
  const std::string_view body = response.body();
  auto headers = response.headers;
  if (!response.hasHeader("Content-Type") && !body.empty())
    headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  if (!response.hasHeader("Content-Length"))
    headers.emplace_back("Content-Length", std::to_string(body.size()));
  headers.emplace_back("Date", httpDate());
  if (close) headers.emplace_back("Connection", "close");

  const bool withBody = request.method != "HEAD";
  if (withBody && body.size() < 65536) {
    if (!net::sendAll(socket, head(response.status, headers) + std::string(body))) return false;
  } else {
    if (!net::sendAll(socket, head(response.status, headers))) return false;
    if (withBody && !net::sendAll(socket, body)) return false;
  }
  return !close;
}

// The connections being served, so that one waiting idly for its next request can make
// room for a new one when all slots are taken.
class Connections {
 public:
  struct Slot {
    std::intptr_t handle;  // the connection thread's socket
    bool idle = false;
    net::Clock::time_point idleSince;
    std::atomic<bool> evicted{false};  // set under the lock; the idle wait reads it without
  };

  explicit Connections(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

  // Blocks until a new connection can be taken on.
  void waitForRoom() {
    std::unique_lock lock(mutex_);
    roomChanged_.wait(lock, [&] { return hasRoom(); });
  }

  // Counts the connection in, closing the longest-idle one first when all slots are taken.
  std::shared_ptr<Slot> admit(const net::Socket& socket) {
    std::unique_lock lock(mutex_);
    roomChanged_.wait(lock, [&] { return hasRoom(); });
    if (slots_.size() >= capacity_) {
      const auto oldest = std::min_element(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) {
        return a->idle != b->idle ? a->idle : a->idleSince < b->idleSince;
      });
      Slot& evicted = **oldest;
      evicted.evicted = true;
      net::shutdown(evicted.handle);  // still open: its thread closes it only after leave()
      slots_.erase(oldest);
    }
    auto slot = std::make_shared<Slot>();
    slot->handle = socket.handle();
    slots_.push_back(slot);
    return slot;
  }

  // Marks the connection as waiting for its next request (evictable) or busy with one. False
  // when it has been evicted and must close.
  bool setIdle(Slot& slot, bool idle) {
    std::lock_guard lock(mutex_);
    if (slot.evicted) return false;
    slot.idle = idle;
    if (idle) {
      slot.idleSince = net::Clock::now();
      roomChanged_.notify_all();
    }
    return true;
  }

  // Counts the connection out, before its socket closes.
  void leave(const Slot& slot) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(slots_.begin(), slots_.end(),
                                    [&](const auto& entry) { return entry.get() == &slot; });
    if (found != slots_.end()) slots_.erase(found);
    roomChanged_.notify_all();
  }

 private:
  bool hasRoom() const {
    return slots_.size() < capacity_ ||
           std::any_of(slots_.begin(), slots_.end(), [](const auto& slot) { return slot->idle; });
  }

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable roomChanged_;
  std::vector<std::shared_ptr<Slot>> slots_;
};

// Waits for the first byte of the next request while the connection may be evicted. The wait
// is cut into short slices so an eviction is noticed even where closing a socket for both
// directions does not wake a waiting thread.
bool awaitRequest(const net::Socket& socket, const Reader& reader, Connections& connections,
                  Connections::Slot& slot, std::chrono::milliseconds idle) {
  if (reader.hasBuffered()) return connections.setIdle(slot, false);  // pipelined
  if (!connections.setIdle(slot, true)) return false;
  const net::Clock::time_point deadline = net::Clock::now() + idle;
  for (;;) {
    if (slot.evicted) return false;
    const net::Clock::time_point slice = std::min(deadline, net::Clock::now() + std::chrono::seconds(1));
    const net::Wait wait = net::waitReadable(socket, slice);
    if (wait == net::Wait::kReady) break;
    if (wait == net::Wait::kFailed || net::Clock::now() >= deadline) return false;
  }
  return connections.setIdle(slot, false);
}

void serveConnection(net::Socket socket, std::shared_ptr<Connections::Slot> slot,
                     std::shared_ptr<Connections> connections, const Router& router,
                     const Limits& limits) {
#ifdef _WIN32
  const BOOL on = TRUE;
#else
  const int on = 1;
#endif
  // Replies go out whole; no waiting to coalesce the last segment.
  ::setsockopt(static_cast<decltype(::socket(0, 0, 0))>(socket.handle()), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&on), sizeof on);
  net::setSendTimeout(socket, limits.send);
  Reader reader(socket, limits.idle);
  for (;;) {
    const net::Clock::time_point headDeadline = net::Clock::now() + limits.head;
    if (!awaitRequest(socket, reader, *connections, *slot, limits.idle)) break;
    reader.setDeadline(headDeadline);
    if (!serveRequest(socket, reader, router)) break;
  }
  connections->leave(*slot);
}

}  // namespace

bool Response::hasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return equalsIgnoringCase(header.first, name); });
}

void notFound(Response& response) {
  response.status = 404;
  response.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                      {"X-Content-Type-Options", "nosniff"}};
  response.bytes = {};
  response.text = "404 page not found\n";
}

void Router::handle(std::string pattern, Handler handler) {
  routes_.emplace_back(std::move(pattern), std::move(handler));
}

void Router::dispatch(const Request& request, Response& response) const {
  const Handler* best = nullptr;
  size_t bestLength = 0;
  for (const auto& [pattern, handler] : routes_) {
    const bool matches = pattern.back() == '/' ? request.path.rfind(pattern, 0) == 0
                                               : request.path == pattern;
    if (matches && (best == nullptr || pattern.size() > bestLength)) {
      best = &handler;
      bestLength = pattern.size();
    }
  }
  if (best) {
    (*best)(request, response);
  } else {
    notFound(response);
  }
}

void serve(const net::Socket& listener, const Router& router, const Limits& limits) {
  // Shared with the connection threads, which may outlive this call.
  auto connections = std::make_shared<Connections>(limits.connections);
  for (;;) {
    // A full house with nobody idle leaves new connections in the listen queue.
    connections->waitForRoom();
    net::Socket connection = net::accept(listener);
    if (!connection.valid()) return;
    auto slot = connections->admit(connection);
    try {
      std::thread(serveConnection, std::move(connection), slot, connections, std::cref(router),
                  limits)
          .detach();
    } catch (const std::system_error&) {
      // No thread to be had: this connection is dropped (its socket closed), the rest go on.
      connections->leave(*slot);
    }
  }
}

bool percentDecode(std::string_view encoded, std::string& decoded) {
  decoded.clear();
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      decoded += encoded[i];
      continue;
    }
    unsigned value = 0;
    if (i + 3 > encoded.size()) return false;
    const auto [end, error] = std::from_chars(encoded.data() + i + 1, encoded.data() + i + 3, value, 16);
    if (error != std::errc() || end != encoded.data() + i + 3) return false;
    decoded += static_cast<char>(value);
    i += 2;
  }
  return true;
}

}  // namespace zorv::http
