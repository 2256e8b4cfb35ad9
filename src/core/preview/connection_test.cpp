/*
 * Plans, runs and summarises the quick connection test. plan_connection_test turns the typed URL
 * and header lines into an IPv4 endpoint and a finished HTTP/1.1 GET, or into an outcome that ends
 * the test before any connection. run_connection_test connects through the given TcpConnector,
 * sends the whole request, and reads until the peer closes, within per-read, total and size
 * limits. It then hands the text to summarise_response for a one-line result. Each failure becomes
 * an unsuccessful outcome whose text names the stage that failed.
 */
#include "preview/connection_test.hpp"
#include "preview/header_name.hpp"
#include "util/trim.hpp"

#include "util/utf8.hpp"

#include <chrono>

namespace plantora::preview {

namespace {

using Clock = std::chrono::steady_clock;

// Every failed outcome is built here, so success is false on each error path.
ConnectionTestOutcome error(std::string text) {
  return {false, std::move(text)};
}

bool is_space(char c) {
  return util::ASCII_SPACE.find(c) != std::string_view::npos;
}

// Returns nothing for empty, non-digit or too large text, and the caller then uses the scheme's
// default port. Example: "8080" gives 8080, "+80" and "0080" give 80, and "65536" fails at its
// last digit.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.starts_with('+'))
    text.remove_prefix(1);
  if (text.empty())
    return std::nullopt;
  // Any number of digits, leading zeros included, so long as they read as 0 to 65535.
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checking after each digit keeps value far from unsigned overflow, however long the text.
    if (value > 65535)
      return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

} // namespace

std::optional<std::array<std::uint8_t, 4>> parse_ipv4(std::string_view text) {
  std::array<std::uint8_t, 4> out{};
  for (std::size_t part = 0; part < 4; ++part) {
    std::size_t digits = 0;
    unsigned value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
      value = value * 10 + static_cast<unsigned>(text[digits] - '0');
      // A fourth digit ends the parse at once, so value never exceeds 999.
      if (++digits > 3)
        return std::nullopt;
    }
    // text[0] is this part's first digit, since earlier parts and their dots were already removed
    // from the front.
    if (digits == 0 || value > 255 || (digits > 1 && text[0] == '0'))
      return std::nullopt;
    out[part] = static_cast<std::uint8_t>(value);
    text.remove_prefix(digits);
    if (part < 3) {
      if (!text.starts_with('.'))
        return std::nullopt;
      text.remove_prefix(1);
    }
  }
  if (!text.empty())
    return std::nullopt;
  return out;
}

// The scheme sets the default port (80 or 443), but an https URL is refused once host and port are
// split. Only a literal IPv4 host is accepted, and no name is looked up.
std::expected<ConnectionTestPlan, ConnectionTestOutcome>
plan_connection_test(std::string_view url, std::string_view headers) {
  // A line break would let the typed text write a request of its own.
  constexpr std::string_view BREAKS("\r\n\0", 3);
  const std::string_view u = util::trim(url);
  if (u.find_first_of(BREAKS) != std::string_view::npos)
    return std::unexpected(error("Invalid request: line break in URL or header"));
  const bool https = u.size() > 7 && u.starts_with("https://");
  std::string_view r = u;
  while (r.starts_with("https://"))
    r.remove_prefix(8);
  while (r.starts_with("http://"))
    r.remove_prefix(7);
  const std::size_t slash = r.find('/');
  const std::string_view host_part = r.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "/" : r.substr(slash);
  const std::uint16_t default_port = https ? 443 : 80;
  std::string_view host = host_part;
  std::uint16_t port = default_port;
  if (const std::size_t colon = host_part.find(':'); colon != std::string_view::npos) {
    host = host_part.substr(0, colon);
    // An unreadable port does not fail the test; it falls back to the default port.
    port = parse_port(host_part.substr(colon + 1)).value_or(default_port);
  }
  if (https)
    return std::unexpected(
        error("HTTPS not supported in simple test. Add sensor and test in Preview."));
  const auto address = parse_ipv4(host);
  if (!address)
    return std::unexpected(error("Invalid address: invalid socket address syntax"));

  // Host carries the host without its port. Connection: close lets the reader stop at the end of
  // the stream.
  std::string request = "GET ";
  request.append(path);
  request.append(" HTTP/1.1\r\nHost: ");
  request.append(host);
  request.append("\r\nConnection: close\r\n");
  std::string_view rest = headers;
  // Header text is split on LF and a trailing CR is dropped, so both LF and CRLF input work; a
  // line without a colon is skipped.
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      continue;
    const std::string_view key = util::trim(line.substr(0, colon));
    const std::string_view value = util::trim(line.substr(colon + 1));
    // The trimmed key and value are checked again, since a CR, LF or NUL could remain inside
    // either one.
    if ((std::string(key) + std::string(value)).find_first_of(BREAKS) != std::string::npos)
      return std::unexpected(error("Invalid request: line break in URL or header"));
    // Refused as the live fetch refuses it. An empty name is still sent: the dialog stores no
    // header without a name, so the fetch never meets one.
    if (!key.empty() && !is_http_header_name(key))
      return std::unexpected(error(std::string(invalid_header_name)));
    request.append(key);
    request.append(": ");
    request.append(value);
    request.append("\r\n");
  }
  // The blank line ends the header block; no body is sent.
  request.append("\r\n");
  return ConnectionTestPlan{Ipv4Endpoint{*address, port}, std::move(request)};
}

// Only the status line decides the outcome. Any "200" in it is success, and the body after the
// first blank line is then scanned for a "value" key. Otherwise a 4 or 5 anywhere in the status
// line gives an HTTP error.
ConnectionTestOutcome summarise_response(std::string_view response) {
  std::string_view status = response.substr(0, response.find('\n'));
  if (status.ends_with('\r'))
    status.remove_suffix(1);
  if (response.empty())
    return error("Invalid response");
  if (status.find("200") != std::string_view::npos) {
    const std::size_t blank = response.find("\r\n\r\n");
    if (blank == std::string_view::npos)
      return {true, "Success: OK (no body)"};
    const std::string_view body = response.substr(blank + 4);
    // Keeps the text after "value" up to the next comma or closing brace, without spaces, colons
    // or surrounding quotes. Example: {"value": "21.5", "unit":"C"} gives "Success: 21.5".
    if (const std::size_t key = body.find("\"value\""); key != std::string_view::npos) {
      std::string_view v = body.substr(key + 7);
      if (!v.empty())
        v.remove_prefix(1); // normally the colon
      while (!v.empty() && (is_space(v.front()) || v.front() == ':'))
        v.remove_prefix(1);
      v = v.substr(0, v.find_first_of(",}"));
      v = util::trim(v);
      while (v.starts_with('"'))
        v.remove_prefix(1);
      while (v.ends_with('"'))
        v.remove_suffix(1);
      return {true, "Success: " + util::sanitize_utf8(v)};
    }
    // The 50-byte cut may split a character; the line shows U+FFFD for the broken end.
    return {true, "Success: " + util::sanitize_utf8(util::trim(body.substr(0, 50)))};
  }
  if (status.find_first_of("45") != std::string_view::npos)
    return error("HTTP Error: " + std::string(status));
  return error("Invalid response");
}

ConnectionTestOutcome run_connection_test(std::string_view url, std::string_view headers,
                                          TcpConnector& connector,
                                          const ConnectionTestLimits& limits) {
  auto plan = plan_connection_test(url, headers);
  // A planning failure returns before any connection is opened.
  if (!plan)
    return plan.error();
  auto connection = connector.connect(plan->endpoint, limits.connect);
  if (!connection)
    return error("Connection failed: " + connection.error());
  TcpConnection& c = **connection;
  // The total deadline starts after connecting, so connect time counts only against
  // limits.connect.
  const auto deadline = Clock::now() + limits.total;
  if (auto set = c.set_read_timeout(limits.read); !set)
    return error("Timeout error: " + set.error());

  std::string_view pending = plan->request;
  // send may write only part of the buffer, so the loop sends the rest. A zero count fails the
  // test, since otherwise the loop would never end.
  while (!pending.empty()) {
    auto sent = c.send(pending);
    if (!sent)
      return error("Write failed: " + sent.error());
    if (*sent == 0)
      return error("Write failed: failed to write whole buffer");
    pending.remove_prefix(*sent);
  }

  std::string response;
  char buffer[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= std::chrono::milliseconds::zero())
      return error("Read failed: " + std::string(TIMED_OUT));
    // Near the deadline each read's time-out shrinks to what remains, so a slow read cannot run
    // past limits.total. Example: with total 10000 ms, read 5000 ms and 3000 ms left, the next
    // read waits at most 3000 ms.
    if (left < limits.read)
      if (auto set = c.set_read_timeout(left); !set)
        return error("Timeout error: " + set.error());
    auto got = c.receive(buffer, sizeof buffer);
    if (!got)
      return error("Read failed: " + got.error());
    // A zero-byte read means the peer has closed, which ends the response under Connection: close.
    if (*got == 0)
      break;
    // The size is checked before appending, so response never holds more than max_response bytes.
    if (response.size() + *got > limits.max_response)
      return error("Read failed: response too large");
    response.append(buffer, *got);
  }
  // Invalid UTF-8 anywhere in the response, headers included, fails the test instead of being
  // replaced.
  if (!util::is_valid_utf8(response))
    return error("Read failed: stream did not contain valid UTF-8");
  return summarise_response(response);
}

} // namespace plantora::preview
