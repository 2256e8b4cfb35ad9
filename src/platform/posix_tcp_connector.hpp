#pragma once
// TCP over POSIX sockets for the connection test: a non-blocking connect bounded in time, then
// blocking reads with a receive time-out.

#include "preview/tcp_connector.hpp"

namespace plantora::platform {

class PosixTcpConnector final : public preview::TcpConnector {
public:
  std::expected<std::unique_ptr<preview::TcpConnection>, std::string>
  connect(const preview::Ipv4Endpoint& endpoint, std::chrono::milliseconds limit) override;
};

} // namespace plantora::platform
