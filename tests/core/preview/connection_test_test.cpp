/*
 * Tests the sensor connection check. `plan_connection_test` turns a URL and header text into an
 * IPv4 endpoint plus a raw HTTP/1.1 GET request, or refuses them. `summarise_response` reduces a
 * raw response to a success flag and a text. `run_connection_test` plans, connects through a
 * `TcpConnector`, sends the request, reads the reply and summarises it. `ScriptedConnector` stands
 * in for the network, replaying queued reads and recording everything sent.
 */
#include "preview/connection_test.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace plantora::preview {
namespace {

// The host must be a dotted IPv4 address, and the path defaults to "/". Header lines without a
// colon are dropped, the name and value are trimmed, and a bare \n also ends a line. A port that
// does not read as 0 to 65535, such as "abc" or 70000, falls back to 80. A leading `+` is
// accepted.
TEST(ConnectionTest, Plans) {
  struct Case {
    const char* url;
    const char* headers;
    std::array<std::uint8_t, 4> address;
    std::uint16_t port;
    const char* request;
  };
  const Case cases[] = {
      {"http://192.168.1.20:8080/api/temp",
       "Accept: application/json",
       {192, 168, 1, 20},
       8080,
       "GET /api/temp HTTP/1.1\r\nHost: 192.168.1.20\r\nConnection: close\r\nAccept: "
       "application/json\r\n\r\n"},
      {"  http://10.0.0.5/api/temp ",
       "",
       {10, 0, 0, 5},
       80,
       "GET /api/temp HTTP/1.1\r\nHost: 10.0.0.5\r\nConnection: close\r\n\r\n"},
      {"http://10.0.0.5",
       "no colon\r\n : v \r\nX-A:  b:c  \n",
       {10, 0, 0, 5},
       80,
       "GET / HTTP/1.1\r\nHost: 10.0.0.5\r\nConnection: close\r\n: v\r\nX-A: b:c\r\n\r\n"},
      {"http://http://1.2.3.4:abc/x",
       "",
       {1, 2, 3, 4},
       80,
       "GET /x HTTP/1.1\r\nHost: 1.2.3.4\r\nConnection: close\r\n\r\n"},
      {"http://1.2.3.4:70000",
       "",
       {1, 2, 3, 4},
       80,
       "GET / HTTP/1.1\r\nHost: 1.2.3.4\r\nConnection: close\r\n\r\n"},
      {"http://1.2.3.4:+81",
       "",
       {1, 2, 3, 4},
       81,
       "GET / HTTP/1.1\r\nHost: 1.2.3.4\r\nConnection: close\r\n\r\n"},
  };
  // The port alone: any number of digits that reads as 0 to 65535, else the default.
  const std::pair<const char*, std::uint16_t> ports[] = {
      {"00018310", 18310},
      {"+0000000000000000065535", 65535},
      {"0", 0},
      {"000", 0},
      {"065536", 80},
      {"99999999999999999999", 80},
      {"", 80},
      {"+", 80},
      {"++1", 80},
      {"-1", 80},
      {" 81", 80},
      {"0x50", 80},
  };
  for (const auto& [text, port] : ports) {
    // Each port text is put into the same URL with a "/" path, so only the port differs between
    // cases.
    const auto plan = plan_connection_test(std::string("http://1.2.3.4:") + text + "/", "");
    ASSERT_TRUE(plan.has_value()) << text;
    EXPECT_EQ(plan->endpoint.port, port) << text;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto plan = plan_connection_test(c.url, c.headers);
    ASSERT_TRUE(plan.has_value()) << plan.error().text;
    EXPECT_EQ(plan->endpoint.address, c.address);
    EXPECT_EQ(plan->endpoint.port, c.port);
    EXPECT_EQ(plan->request, c.request);
  }
}

// Each refusal happens in planning, before any connection. HTTPS is refused, as are host names,
// octets above 255, three-part addresses, leading zeros and hex octets. CR or LF anywhere in the
// URL or headers is refused.
TEST(ConnectionTest, RefusedBeforeConnecting) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://1.2.3.4/", "HTTPS not supported in simple test. Add sensor and test in Preview."},
      {"http://sensor.local/temp", "Invalid address: invalid socket address syntax"},
      {"http://1.2.3.256/", "Invalid address: invalid socket address syntax"},
      {"http://1.2.3/", "Invalid address: invalid socket address syntax"},
      {"http://01.2.3.4/", "Invalid address: invalid socket address syntax"},
      {"http://0x7f.0.0.1/", "Invalid address: invalid socket address syntax"},
      {"http://1.2.3.4/a\r\nX: y", "Invalid request: line break in URL or header"},
  };
  for (const auto& [url, text] : cases)
    EXPECT_EQ(plan_connection_test(url, "").error(), (ConnectionTestOutcome{false, text})) << url;
  // A lone CR in the headers counts as a line break too.
  EXPECT_EQ(
      plan_connection_test("http://1.2.3.4/", std::string_view("A: b\rHost: x", 12)).error().text,
      "Invalid request: line break in URL or header");
  // The view length of 5 keeps the trailing NUL, which a C string would end at. It is refused with
  // the same line-break message.
  EXPECT_EQ(plan_connection_test("http://1.2.3.4/", std::string_view("A: b\0", 5)).error().text,
            "Invalid request: line break in URL or header");
  // Names the live fetch refuses are refused here too, before any connection.
  for (const char* headers : {"X Y: 1", "Accept: a\nAccept;: b", "A\x7f: b", "\xC3\xA9: b"})
    EXPECT_EQ(plan_connection_test("http://1.2.3.4/", headers).error(),
              (ConnectionTestOutcome{false, "invalid HTTP header name"}))
        << headers;
}

// Only status 200 succeeds. A JSON body shows its "value", whether number or string, and a JSON
// body cut short shows nothing after "Success: ". A body that is not JSON is cut to 50 bytes and
// then trimmed: the 2 leading spaces plus 47 text bytes plus 1 space make 50. Twenty-six é (52
// bytes) keep 25 (50 bytes). A 302 or an empty reply is an invalid response, not an HTTP error.
TEST(ConnectionTest, Summaries) {
  const std::pair<const char*, ConnectionTestOutcome> cases[] = {
      {"HTTP/1.1 200 OK\r\nA: b\r\n\r\n{\"value\": 21.5, \"unit\": \"C\"}",
       {true, "Success: 21.5"}},
      {"HTTP/1.1 200 OK\r\n\r\n{\"value\":\"on\"}", {true, "Success: on"}},
      {"HTTP/1.1 200 OK\r\n\r\n{\"value\"", {true, "Success: "}},
      {"HTTP/1.1 200 OK\r\nA: b\r\n", {true, "Success: OK (no body)"}},
      {"HTTP/1.1 200 OK\r\n\r\n  hello world, this is a long text that goes well past fifty bytes",
       {true, "Success: hello world, this is a long text that goes well"}},
      {"HTTP/1.1 200 OK\r\n\r\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       {true, "Success: ééééééééééééééééééééééééé"}},
      {"HTTP/1.1 404 Not Found\r\n\r\n", {false, "HTTP Error: HTTP/1.1 404 Not Found"}},
      {"HTTP/1.1 204 No Content\r\n\r\n", {false, "HTTP Error: HTTP/1.1 204 No Content"}},
      {"HTTP/1.1 302 Found\r\n\r\n", {false, "Invalid response"}},
      {"", {false, "Invalid response"}},
  };
  for (const auto& [response, outcome] : cases)
    EXPECT_EQ(summarise_response(response), outcome) << response;
}

// Replays scripted answers; records what was sent.
class ScriptedConnector final : public TcpConnector {
public:
  // Collects the bytes of every `send` in order, so short writes add up to the full request.
  std::string sent;
  // Each `receive` pops one entry. An error entry fails that read, and an empty queue returns 0 as
  // the end of the stream.
  std::deque<std::expected<std::string, std::string>> replies;
  // When set, `connect` fails with this text, and it stays set for later runs.
  std::optional<std::string> refuse;

  std::expected<std::unique_ptr<TcpConnection>, std::string>
  connect(const Ipv4Endpoint&, std::chrono::milliseconds) override {
    if (refuse)
      return std::unexpected(*refuse);
    // The connection keeps a reference to its connector, so it must not outlive it.
    return std::make_unique<Connection>(*this);
  }

private:
  struct Connection final : TcpConnection {
    explicit Connection(ScriptedConnector& c) : c(c) {}
    ScriptedConnector& c;
    std::expected<void, std::string> set_read_timeout(std::chrono::milliseconds) override {
      return {};
    }
    std::expected<std::size_t, std::string> send(std::string_view b) override {
      // Accepting at most 7 bytes per call forces the caller to loop until the whole request is
      // written. The exact `sent` text checks that nothing was lost.
      const std::size_t n = std::min<std::size_t>(b.size(), 7); // short writes
      c.sent.append(b.substr(0, n));
      return n;
    }
    std::expected<std::size_t, std::string> receive(char* buffer, std::size_t size) override {
      if (c.replies.empty())
        return 0;
      auto r = c.replies.front();
      c.replies.pop_front();
      if (!r)
        return std::unexpected(r.error());
      // A reply longer than the buffer is cut, and its remainder is lost because the entry is
      // already popped.
      const std::size_t n = std::min(size, r->size());
      std::copy_n(r->data(), n, buffer);
      return n;
    }
  };
};

TEST(ConnectionTest, Exchange) {
  ScriptedConnector connector;
  // The status line and the body arrive in separate reads, so the response must be gathered across
  // receives.
  connector.replies = {std::string("HTTP/1.1 200 OK\r\n\r\n"), std::string("{\"value\": 3}")};
  EXPECT_EQ(run_connection_test("http://1.2.3.4/t", "", connector),
            (ConnectionTestOutcome{true, "Success: 3"}));
  EXPECT_EQ(connector.sent, "GET /t HTTP/1.1\r\nHost: 1.2.3.4\r\nConnection: close\r\n\r\n");

  connector.replies = {std::string("HTTP/1.1 200 OK\r\n\r\n"),
                       std::unexpected(std::string("Connection reset by peer"))};
  EXPECT_EQ(run_connection_test("http://1.2.3.4/", "", connector).text,
            "Read failed: Connection reset by peer");

  // A body that is not valid UTF-8 fails the read rather than being summarised.
  connector.replies = {std::string("HTTP/1.1 200 OK\r\n\r\n\xFF")};
  EXPECT_EQ(run_connection_test("http://1.2.3.4/", "", connector).text,
            "Read failed: stream did not contain valid UTF-8");

  // Twenty reads of 4096 bytes, 81920 in all, must end in the too-large failure.
  connector.replies.assign(20, std::string(4096, 'x'));
  EXPECT_EQ(run_connection_test("http://1.2.3.4/", "", connector).text,
            "Read failed: response too large");

  // The refusal is set on the same connector, so this run fails at connect without sending
  // anything.
  connector.refuse = "Connection refused";
  EXPECT_EQ(run_connection_test("http://1.2.3.4/", "", connector).text,
            "Connection failed: Connection refused");
}

} // namespace
} // namespace plantora::preview
