// The connection test over real sockets: a raw server on the loopback interface reads the
// request bytes and answers, stays silent, or is not there.
#include "platform/posix_tcp_connector.hpp"
#include "preview/connection_test.hpp"

#include "support/raw_server.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace plantora::platform {
namespace {

using namespace std::chrono_literals;

using testing::RawServer;

TEST(PosixTcpConnector, SendsTheExactRequestAndReadsToClose) {
  RawServer server;
  std::string received;
  std::thread peer([&] {
    received = server.answer_one("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n"
                                 "{\"value\": 21.5, \"unit\": \"C\"}");
  });
  PosixTcpConnector connector;
  const auto outcome =
      preview::run_connection_test(server.url("/api/temp"), "Accept: application/json", connector);
  peer.join();
  EXPECT_EQ(received, "GET /api/temp HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                      "Accept: application/json\r\n\r\n");
  EXPECT_EQ(outcome, (preview::ConnectionTestOutcome{true, "Success: 21.5"}));
}

TEST(PosixTcpConnector, SilentPeerAndRefusedPort) {
  PosixTcpConnector connector;
  preview::ConnectionTestLimits limits;
  limits.read = 200ms;
  limits.total = 1000ms;
  std::string url;
  {
    RawServer silent; // accepted by the kernel's backlog, never answered
    url = silent.url("/");
    const auto outcome = preview::run_connection_test(url, "", connector, limits);
    EXPECT_EQ(outcome,
              (preview::ConnectionTestOutcome{false, "Read failed: connection timed out"}));
  }
  EXPECT_EQ(preview::run_connection_test(url, "", connector, limits).text,
            "Connection failed: Connection refused");
}

// A peer that trickles bytes and never closes: the exchange's overall bound ends it, and whether
// that falls inside a read or between two, the text is the one time-out text.
TEST(PosixTcpConnector, ATricklingPeerEndsInTheTimeOutText) {
  RawServer server;
  std::thread peer([&] {
    for (int c; (c = accept(server.fd, nullptr, nullptr)) >= 0; close(c)) {
      const char byte = 'x';
      while (send(c, &byte, 1, MSG_NOSIGNAL) == 1)
        std::this_thread::sleep_for(3ms);
    }
  });
  PosixTcpConnector connector;
  preview::ConnectionTestLimits limits;
  limits.read = 50ms;
  for (const auto total : {30ms, 45ms, 60ms, 100ms}) {
    limits.total = total;
    EXPECT_EQ(preview::run_connection_test(server.url("/"), "", connector, limits),
              (preview::ConnectionTestOutcome{false, "Read failed: connection timed out"}))
        << total.count();
  }
  shutdown(server.fd, SHUT_RDWR); // ends the peer's accept
  peer.join();
}

} // namespace
} // namespace plantora::platform
