#pragma once
// A listening TCP socket on the loopback interface, for tests that read a client's request bytes
// themselves or never answer (the kernel's backlog accepts connections all the same).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace plantora::testing {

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
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  // Takes one connection, reads its request head, sends `answer` and closes.
  std::string answer_one(const std::string& answer) const {
    const int c = accept(fd, nullptr, nullptr);
    std::string received;
    char buf[1024];
    while (received.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0)
        break;
      received.append(buf, static_cast<std::size_t>(n));
    }
    send(c, answer.data(), answer.size(), 0);
    close(c);
    return received;
  }
};

} // namespace plantora::testing
