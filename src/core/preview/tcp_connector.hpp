#pragma once
// A bare TCP connection as a port: the connection test's own HTTP exchange runs over it.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace plantora::preview {

// How the system layer describes a time-out, of the connection or of a read. The exchange's own
// overall bound reads the same, so a read that runs out of time gives one text however it ends.
inline constexpr std::string_view TIMED_OUT = "connection timed out";

struct Ipv4Endpoint {
  std::array<std::uint8_t, 4> address{};
  std::uint16_t port = 0;
};

class TcpConnection {
public:
  virtual ~TcpConnection() = default;
  // The system's description on failure.
  virtual std::expected<void, std::string> set_read_timeout(std::chrono::milliseconds limit) = 0;
  // Bytes accepted (0 means none could be written).
  virtual std::expected<std::size_t, std::string> send(std::string_view bytes) = 0;
  // Bytes read into `buffer`; 0 when the peer has closed. Waits at most the read time-out, then
  // fails with `TIMED_OUT`.
  virtual std::expected<std::size_t, std::string> receive(char* buffer, std::size_t size) = 0;
};

class TcpConnector {
public:
  virtual ~TcpConnector() = default;
  // `TIMED_OUT` when `limit` passes first.
  virtual std::expected<std::unique_ptr<TcpConnection>, std::string>
  connect(const Ipv4Endpoint& endpoint, std::chrono::milliseconds limit) = 0;
};

} // namespace plantora::preview
