// The page server's guards against peers that hold connections: read and send time-outs and
// the bound on connections served at once, run with short limits on a port of its own.
#include "http_server.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "net.h"

namespace zorv::http {
namespace {

using namespace std::chrono_literals;

const std::string& bigBody() {
  static const std::string body(std::size_t{16} << 20, 'z');
  return body;
}

// Connection threads may outlive a test's server, so the routes live as long as the process.
const Router& testRouter() {
  static const Router router = [] {
    Router routes;
    routes.handle("/ping", [](const Request&, Response& response) { response.text = "ok"; });
    routes.handle("/big", [](const Request&, Response& response) { response.bytes = bigBody(); });
    return routes;
  }();
  return router;
}

// A server on a free loopback port for the length of one test.
class TestServer {
 public:
  explicit TestServer(const Limits& limits) : listener_(net::listenLoopback(0)) {
    port_ = net::localPort(listener_);
    thread_ = std::thread([this, limits] { serve(listener_, testRouter(), limits); });
  }
  ~TestServer() {
    net::shutdown(listener_.handle());  // accepting fails, so serve returns
    thread_.join();
  }

  net::Socket connect() const { return net::connectLoopback(port_, net::Clock::now() + 5s); }

 private:
  net::Socket listener_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Everything the server sends until it closes the connection (or 10 s pass).
std::string readUntilClosed(const net::Socket& socket) {
  std::string received;
  const auto deadline = net::Clock::now() + 10s;
  char chunk[65536];
  while (const std::size_t got = net::receive(socket, chunk, sizeof chunk, deadline))
    received.append(chunk, got);
  return received;
}

// Whether the server has closed the connection, having sent nothing, by the deadline.
bool closedSilently(const net::Socket& socket, net::Clock::time_point deadline) {
  char byte;
  return net::waitReadable(socket, deadline) == net::Wait::kReady &&
         net::receive(socket, &byte, 1, deadline) == 0;
}

std::string ping(const net::Socket& socket) {
  if (!net::sendAll(socket, "GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                    net::Clock::now() + 5s))
    return {};
  return readUntilClosed(socket);
}

bool answeredOk(const std::string& reply) {
  return reply.rfind("HTTP/1.1 200 OK\r\n", 0) == 0 && reply.size() >= 2 &&
         reply.compare(reply.size() - 2, 2, "ok") == 0;
}

TEST(HttpServer, ClosesAConnectionThatSendsNothing) {
  TestServer server({300ms, 5s, 5s, 8});
  const net::Socket idle = server.connect();
  ASSERT_TRUE(idle.valid());
  EXPECT_TRUE(closedSilently(idle, net::Clock::now() + 5s));

  // Also between requests on a kept-alive connection.
  const net::Socket keptAlive = server.connect();
  ASSERT_TRUE(net::sendAll(keptAlive, "GET /ping HTTP/1.1\r\nHost: x\r\n\r\n", net::Clock::now() + 5s));
  EXPECT_TRUE(answeredOk(readUntilClosed(keptAlive)));
}

TEST(HttpServer, ClosesAConnectionThatTricklesItsHead) {
  TestServer server({300ms, 800ms, 5s, 8});
  const net::Socket slow = server.connect();
  ASSERT_TRUE(slow.valid());
  // Each byte comes well within the idle time, but the head would take over 3 s in all.
  const std::string head = "GET /ping HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(80, 'a') + "\r\n\r\n";
  std::size_t sent = 0;
  while (sent < head.size()) {
    if (!net::sendAll(slow, head.substr(sent, 1), net::Clock::now() + 1s)) break;
    ++sent;
    if (closedSilently(slow, net::Clock::now() + 30ms)) break;
  }
  EXPECT_LT(sent, head.size()) << "the whole head went through";
}

TEST(HttpServer, IdleConnectionsGiveWayToNewOnesBeyondTheBound) {
  // The idle time-out is far off: only making room can let the last request through.
  TestServer server({60s, 60s, 5s, 4});
  std::vector<net::Socket> idle;
  for (int i = 0; i < 10; ++i) {
    idle.push_back(server.connect());
    ASSERT_TRUE(idle.back().valid());
  }
  const net::Socket late = server.connect();
  ASSERT_TRUE(late.valid());
  EXPECT_TRUE(answeredOk(ping(late)));
  // Eleven taken on with room for four: seven idle ones were closed, the rest stay open.
  // (Each socket gets a moment of its own once the shared wait has run out.)
  const auto deadline = net::Clock::now() + 2s;
  int closed = 0;
  for (const net::Socket& socket : idle)
    closed += closedSilently(socket, std::max(deadline, net::Clock::now() + 100ms));
  EXPECT_EQ(closed, 7);
}

TEST(HttpServer, ClosesAConnectionWhosePeerStopsReading) {
  TestServer server({5s, 5s, 300ms, 8});
  const net::Socket stalled = server.connect();
  // A small receive buffer keeps the reply from fitting into the socket buffers whole.
  const int bufferBytes = 65536;
  ::setsockopt(static_cast<int>(stalled.handle()), SOL_SOCKET, SO_RCVBUF, &bufferBytes,
               sizeof bufferBytes);
  ASSERT_TRUE(net::sendAll(stalled, "GET /big HTTP/1.1\r\nHost: x\r\n\r\n", net::Clock::now() + 5s));
  // Once the reply has begun, read nothing for well over the send time-out.
  ASSERT_EQ(net::waitReadable(stalled, net::Clock::now() + 10s), net::Wait::kReady);
  std::this_thread::sleep_for(1500ms);
  EXPECT_LT(readUntilClosed(stalled).size(), bigBody().size()) << "the reply was given up";

  const net::Socket next = server.connect();
  EXPECT_TRUE(answeredOk(ping(next)));
}

}  // namespace
}  // namespace zorv::http
