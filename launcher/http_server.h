// A small HTTP/1.1 server for the loopback page server: persistent connections, one thread
// per connection up to a limit, routes by URL path for every request method, and time-outs
// for peers that hold a connection without asking for anything. Written here
// rather than taken from a library because the Windows build must serve exactly as the
// native one does, and the packaged cpp-httplib is a Linux-only shared library.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net.h"

namespace zorv::http {

struct Request {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // after '?', undecoded
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  // The body: `bytes` when it points at data that outlives the reply, else `text`.
  std::string_view bytes;
  std::string text;

  std::string_view body() const { return bytes.data() ? bytes : std::string_view(text); }
  bool hasHeader(std::string_view name) const;
};

using Handler = std::function<void(const Request&, Response&)>;

// The standard 404 reply: plain text "404 page not found" and a line feed.
void notFound(Response& response);

// Routes by path: a pattern ending in '/' takes every path that starts with it, any other
// pattern only that exact path; the longest matching pattern wins. No match gives 404.
class Router {
 public:
  void handle(std::string pattern, Handler handler);
  void dispatch(const Request& request, Response& response) const;

 private:
  std::vector<std::pair<std::string, Handler>> routes_;
};

// How long a peer may keep the server waiting, and how many connections it serves at once.
struct Limits {
  // Longest wait for the next byte from the peer, also for a request to begin.
  std::chrono::milliseconds idle;
  // The whole request head, from the moment the server waits for it.
  std::chrono::milliseconds head;
  // Longest a reply may go without the peer taking any of it.
  std::chrono::milliseconds send;
  // Connections served at once. A new one beyond this takes the place of the connection that
  // has waited longest for its next request; when every one is busy, it waits to be accepted.
  std::size_t connections;
};

// Serves connections from the listener until accepting fails for good. The server fills in
// the framing (Date, Content-Length, a plain-text Content-Type where the handler set none);
// HEAD replies carry the headers without the body. The router must outlive every connection,
// which may end after this returns.
void serve(const net::Socket& listener, const Router& router, const Limits& limits);

// Decodes %XX escapes; false on a malformed escape.
bool percentDecode(std::string_view encoded, std::string& decoded);

}  // namespace zorv::http
