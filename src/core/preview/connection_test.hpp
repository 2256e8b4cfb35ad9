#pragma once
// The Add Sensor dialog's quick check of a plain sensor URL: one HTTP/1.1 GET over a bare TCP
// connection to an IPv4 address, summarised in one line.

#include "preview/tcp_connector.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace plantora::preview {

struct ConnectionTestOutcome {
  bool success = false;
  std::string text;
  bool operator==(const ConnectionTestOutcome&) const = default;
};

struct ConnectionTestLimits {
  std::chrono::milliseconds connect{5000};
  std::chrono::milliseconds read{5000};   // each read
  std::chrono::milliseconds total{10000}; // the whole exchange after connecting
  std::size_t max_response = 64 * 1024;
};

// "a.b.c.d" with four decimal parts from 0 to 255.
std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view text);

// What the test sends and where, or the outcome that ends it before any connection.
struct ConnectionTestPlan {
  Ipv4Endpoint endpoint;
  std::string request;
};
std::expected<ConnectionTestPlan, ConnectionTestOutcome>
plan_connection_test(std::string_view url, std::string_view headers);

// The summary line of a whole response.
ConnectionTestOutcome summarise_response(std::string_view response);

ConnectionTestOutcome run_connection_test(std::string_view url, std::string_view headers,
                                          TcpConnector& connector,
                                          const ConnectionTestLimits& limits = {});

} // namespace plantora::preview
