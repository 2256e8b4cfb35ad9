// The connection test over real sockets: a raw server on the loopback interface reads the
// request bytes and answers, stays silent, or is not there.
#include "platform/posix_tcp_connector.hpp"
#include "preview/connection_test.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace plantora::platform {
namespace {

using namespace std::chrono_literals;

struct RawServer {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  RawServer() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd, 4);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
  }
  ~RawServer() { close(fd); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
};

TEST(PosixTcpConnector, SendsTheExactRequestAndReadsToClose) {
  RawServer server;
  std::string received;
  std::thread peer([&] {
    const int c = accept(server.fd, nullptr, nullptr);
    char buf[1024];
    while (received.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0)
        break;
      received.append(buf, static_cast<std::size_t>(n));
    }
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n"
                               "{\"value\": 21.5, \"unit\": \"C\"}";
    send(c, answer.data(), answer.size(), 0);
    close(c);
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
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.text.rfind("Read failed: ", 0), 0u) << outcome.text;
  }
  EXPECT_EQ(preview::run_connection_test(url, "", connector, limits).text,
            "Connection failed: Connection refused");
}

} // namespace
} // namespace plantora::platform
