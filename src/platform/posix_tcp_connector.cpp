/*
 * Opens IPv4 TCP connections for the preview layer. connect makes a non-blocking socket so that
 * poll can bound the attempt, then switches it to blocking and hands the descriptor to a
 * PosixTcpConnection, which owns it and closes it. Reads then wait only as long as
 * set_read_timeout allows, and sends and reads retry when a signal interrupts them. Errors come
 * back as strerror text, with time-outs given the shared TIMED_OUT message.
 */
#include "platform/posix_tcp_connector.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plantora::platform {

namespace {

// Each time-out, whether from poll, connect or a receive, is reported with the same TIMED_OUT
// text.
std::string describe(int error) {
  if (error == ETIMEDOUT)
    return std::string(preview::TIMED_OUT);
  return std::strerror(error);
}

class PosixTcpConnection final : public preview::TcpConnection {
public:
  explicit PosixTcpConnection(int fd) : fd_(fd) {}
  ~PosixTcpConnection() override { ::close(fd_); }
  PosixTcpConnection(const PosixTcpConnection&) = delete;
  PosixTcpConnection& operator=(const PosixTcpConnection&) = delete;

  std::expected<void, std::string> set_read_timeout(std::chrono::milliseconds limit) override {
    timeval tv{};
    // Splits milliseconds into seconds and microseconds: 2500 ms gives 2 s and 500000 µs. A zero
    // limit makes reads wait without end.
    tv.tv_sec = static_cast<time_t>(limit.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((limit.count() % 1000) * 1000);
    if (setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
      return std::unexpected(describe(errno));
    return {};
  }

  std::expected<std::size_t, std::string> send(std::string_view bytes) override {
    while (true) {
      // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE. A
      // partial send returns its count.
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n >= 0)
        return static_cast<std::size_t>(n);
      if (errno != EINTR)
        return std::unexpected(describe(errno));
    }
  }

  std::expected<std::size_t, std::string> receive(char* buffer, std::size_t size) override {
    while (true) {
      const ssize_t n = ::recv(fd_, buffer, size, 0);
      if (n >= 0)
        return static_cast<std::size_t>(n);
      // The receive time-out ends a blocking read with EAGAIN.
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return std::unexpected(describe(ETIMEDOUT));
      if (errno != EINTR)
        return std::unexpected(describe(errno));
    }
  }

private:
  int fd_;
};

} // namespace

std::expected<std::unique_ptr<preview::TcpConnection>, std::string>
PosixTcpConnector::connect(const preview::Ipv4Endpoint& endpoint, std::chrono::milliseconds limit) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0)
    return std::unexpected(describe(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(endpoint.port);
  std::memcpy(&addr.sin_addr, endpoint.address.data(), 4);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno != EINPROGRESS) {
      const int e = errno;
      ::close(fd);
      return std::unexpected(describe(e));
    }
    // The connection completes in the background. The socket becoming writable within the limit
    // means it has finished, successfully or not, which SO_ERROR then tells.
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(limit.count()));
    if (ready <= 0) {
      const int e = ready == 0 ? ETIMEDOUT : errno;
      ::close(fd);
      return std::unexpected(describe(e));
    }
    int so_error = 0;
    socklen_t len = sizeof so_error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len);
    if (so_error != 0) {
      ::close(fd);
      return std::unexpected(describe(so_error));
    }
  }
  // Blocking from here on: reads wait for the receive time-out.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<PosixTcpConnection>(fd);
}

} // namespace plantora::platform
