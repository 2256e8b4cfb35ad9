// The curl client against real servers on the loopback interface, in this process.
#include "platform/curl_http_client.hpp"
#include "preview/fetch_run.hpp"

#include <curl/curl.h>
#include <httplib.h>

#include "support/memory_limit.hpp"
#include "support/raw_server.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <thread>

namespace plantora::platform {
namespace {

using namespace std::chrono_literals;

// Answers like the home automation server's state interface and like plain sensors.
void route(httplib::Server& s, std::atomic<int>* connections = nullptr) {
  s.Get(R"(/api/states/(.*))", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Authorization") != "Bearer secret") {
      res.status = 401;
      res.set_content("401: Unauthorized", "text/plain");
      return;
    }
    if (req.matches[1] != "sensor.hall_temperature") {
      res.status = 404;
      res.set_content(R"({"message": "Entity not found."})", "application/json");
      return;
    }
    res.set_content(R"({"entity_id":"sensor.hall_temperature","state":"21.5",)"
                    R"("attributes":{"unit_of_measurement":"°C"}})",
                    "application/json");
  });
  s.Get("/starting", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  s.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("21 \xB0"
                    "C",
                    "text/plain; charset=ISO-8859-1");
  });
  s.Get("/utf16", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string("\xFF\xFE"
                                "4\0"
                                "2\0",
                                6),
                    "text/plain");
  });
  s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(2 << 20, '1'), "text/plain");
  });
  s.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(20ms);
      return sink.write("1", 1);
    });
  });
  s.Get("/flood", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      static const std::string chunk(64 * 1024, '1');
      return sink.write(chunk.data(), chunk.size());
    });
  });
  s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.has_header("X-Key") || req.has_header("Authorization") ? "1" : "0",
                    "text/plain");
  });
  s.Get("/value", [connections](const httplib::Request& req, httplib::Response& res) {
    (void)connections;
    res.set_content(R"({"value": 7})", "application/json");
    (void)req;
  });
}

struct Server {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  explicit Server(const char* host = "127.0.0.1") {
    route(server);
    port = server.bind_to_any_port(host);
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~Server() {
    server.stop();
    thread.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
};

std::once_flag curl_ready;

std::unique_ptr<CurlHttpClient> client(std::chrono::milliseconds timeout = 2000ms,
                                       std::string ca = {}) {
  std::call_once(curl_ready, init_curl_globally);
  CurlOptions options;
  options.timeout = timeout;
  options.ca_file = std::move(ca);
  return std::make_unique<CurlHttpClient>(options, std::make_shared<std::atomic<bool>>(false));
}

preview::SensorValue read(preview::HttpClient& c, const std::string& url,
                          std::optional<std::string> entity = std::nullopt,
                          std::optional<document::HomeAssistantConfig> ha = std::nullopt) {
  document::SensorConfig s;
  s.url = url;
  s.entity_id = std::move(entity);
  return preview::fetch_sensor(c, "temperature", s, ha);
}

TEST(CurlHttpClient, HomeAssistantAndPlainSensors) {
  Server server;
  auto c = client();
  const document::HomeAssistantConfig ha{server.url("/"), "secret"};
  EXPECT_EQ(read(*c, "", "sensor.hall_temperature", ha), preview::SensorValue::reading(21.5, "°C"));
  EXPECT_EQ(read(*c, "", "sensor.nope", ha).error, "Entity not found");
  EXPECT_EQ(
      read(*c, "", "sensor.hall_temperature", document::HomeAssistantConfig{ha.url, "bad"}).error,
      "Unauthorized (check token)");
  EXPECT_EQ(read(*c, server.url("/starting")).error, "HTTP 503");
  EXPECT_EQ(read(*c, server.url("/latin1")).error, "Invalid format"); // "21 °C" is text
  EXPECT_EQ(read(*c, server.url("/utf16")).value, 42.0);
  EXPECT_EQ(read(*c, server.url("/value")).value, 7.0);
  EXPECT_EQ(read(*c, server.url("/huge")).error, "Read: response body too large");
  EXPECT_EQ(read(*c, "ftp://127.0.0.1/x").error.value_or("").empty(), false);
}

TEST(CurlHttpClient, FailuresEndInTheirKinds) {
  Server server;
  auto c = client(300ms);
  EXPECT_EQ(read(*c, server.url("/endless")).error.value_or("").rfind("Read: ", 0), 0u);

  std::string silent_url;
  {
    const testing::RawServer silent; // accepts connections and never answers
    silent_url = silent.url("/");
    EXPECT_EQ(read(*c, silent_url).error, "Timeout");
  } // now the port refuses
  EXPECT_EQ(read(*c, silent_url).error, "Connection failed");
}

// A body that outgrows the memory left stops the transfer from inside curl's callback, and the
// read fails with that cause once curl has returned.
TEST(CurlHttpClient, ABodyPastTheMemoryLeftFailsItsRead) {
  PLANTORA_SKIP_UNDER_SANITIZERS();
  Server server;
  std::call_once(curl_ready, init_curl_globally);
  CurlOptions unbounded;
  unbounded.max_body = std::numeric_limits<std::size_t>::max() / 2;
  CurlHttpClient c(unbounded, std::make_shared<std::atomic<bool>>(false));
  // Answered once first: the server's threads are all there before the limit.
  ASSERT_EQ(read(c, server.url("/value")).value, 7.0);
  const int code = testing::run_with_memory_left(
      32u << 20, [&] { return read(c, server.url("/flood")).error == "Read: out of memory"; });
  EXPECT_EQ(code, 0);
}

TEST(CurlHttpClient, RedirectsKeepHeadersOnTheirHost) {
  Server target("127.0.0.2");
  Server origin;
  const std::string elsewhere = "http://127.0.0.2:" + std::to_string(target.port) + "/headers";
  origin.server.Get("/away", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(elsewhere);
  });
  origin.server.Get("/here", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/headers");
  });
  origin.server.Get(
      "/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  auto c = client();
  document::SensorConfig s;
  s.headers = {{"X-Key", "k"}};
  s.url = origin.url("/here");
  EXPECT_EQ(preview::fetch_sensor(*c, "t", s, std::nullopt).value, 1.0);
  s.url = origin.url("/away");
  EXPECT_EQ(preview::fetch_sensor(*c, "t", s, std::nullopt).value, 0.0);
  s.url = origin.url("/loop");
  EXPECT_EQ(preview::fetch_sensor(*c, "t", s, std::nullopt).error,
            "Maximum (5) redirects followed");
}

// Every configured header is sent as typed, an empty value as an empty header, and none makes
// the client leave out one of its own.
TEST(CurlHttpClient, HeadersAreSentAsTyped) {
  testing::RawServer server;
  auto c = client();
  const auto sent = [&](std::vector<std::pair<std::string, std::string>> headers) {
    std::string received;
    std::thread peer(
        [&] { received = server.answer_one("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"); });
    const auto response = c->get({server.url("/"), std::move(headers)});
    peer.join();
    EXPECT_TRUE(response.has_value());
    return received;
  };
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port) + "\r\n";
  EXPECT_EQ(sent({}), "GET / HTTP/1.1\r\n" + host + "Accept: */*\r\n\r\n");
  EXPECT_EQ(sent({{"X-Empty", ""},
                  {"X-Blank", " \t"},
                  {"Authorization", "Bearer a"},
                  {"Authorization", "Bearer b"}}),
            "GET / HTTP/1.1\r\n" + host +
                "Accept: */*\r\nX-Empty:\r\nX-Blank:\r\nAuthorization: Bearer a\r\n"
                "Authorization: Bearer b\r\n\r\n");
  // A header of the client's own name takes its place, empty or not; it is never dropped.
  EXPECT_EQ(sent({{"Accept", ""}}), "GET / HTTP/1.1\r\n" + host + "Accept:\r\n\r\n");
  EXPECT_EQ(sent({{"Accept", "application/json"}}),
            "GET / HTTP/1.1\r\n" + host + "Accept: application/json\r\n\r\n");
  // A name that is no HTTP token is refused: curl would read "Accept:" as its own Accept.
  for (const char* name : {"Accept:", "Accept;", "X Y", ""}) {
    const auto refused = c->get({server.url("/"), {{name, "x"}}});
    ASSERT_FALSE(refused.has_value()) << name;
    EXPECT_EQ(refused.error().description, "invalid HTTP header name");
  }
}

// curl's way of adding a header line, failing (or throwing, as building the line may) from the
// given call on.
int header_calls = 0;
int failing_call = 0;
curl_slist* failing_append(curl_slist* list, const char* line) {
  return ++header_calls >= failing_call ? nullptr : curl_slist_append(list, line);
}
curl_slist* throwing_append(curl_slist* list, const char* line) {
  if (++header_calls >= failing_call)
    throw std::bad_alloc();
  return curl_slist_append(list, line);
}

// A header that cannot be added fails the request before anything is sent, so no request goes
// out without its token; the lines added so far are freed (the leak check sees to that).
TEST(CurlHttpClient, AHeaderThatCannotBeAddedFailsTheRequest) {
  const testing::RawServer server; // would take a request that was sent
  std::call_once(curl_ready, init_curl_globally);
  const auto nothing_sent = [&] {
    pollfd waiting{server.fd, POLLIN, 0};
    return ::poll(&waiting, 1, 0) == 0;
  };
  const document::HomeAssistantConfig ha{server.url("/"), "secret"};
  document::SensorConfig sensor;
  sensor.entity_id = "sensor.hall_temperature";
  sensor.headers = {{"X-Key", "k"}};
  for (const int fails_at : {1, 2}) {
    SCOPED_TRACE(fails_at);
    for (const HeaderAppend append : {failing_append, throwing_append}) {
      header_calls = 0;
      failing_call = fails_at;
      CurlOptions options;
      options.timeout = 300ms;
      options.append_header = append;
      CurlHttpClient c(options, std::make_shared<std::atomic<bool>>(false));
      if (append == failing_append) {
        EXPECT_EQ(preview::fetch_sensor(c, "temperature", sensor, ha).error, "out of memory");
      } else {
        EXPECT_THROW((void)preview::fetch_sensor(c, "temperature", sensor, ha), std::bad_alloc);
      }
      EXPECT_TRUE(nothing_sent());
    }
  }
}

int url_calls = 0;
int failing_url_call = 0;
CURLU* failing_new_url() {
  return ++url_calls >= failing_url_call ? nullptr : curl_url();
}

// Without memory for the handle that reads a URL's host, the request fails, for the address asked
// and for the one a redirect names alike: that host decides whether our headers go along.
TEST(CurlHttpClient, AUrlThatCannotBeReadForWantOfMemoryFailsTheRequest) {
  Server server;
  server.server.Get("/here", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/headers");
  });
  std::call_once(curl_ready, init_curl_globally);
  document::SensorConfig sensor;
  sensor.url = server.url("/here");
  sensor.headers = {{"X-Key", "k"}};
  for (const int fails_at : {1, 2, 3}) {
    SCOPED_TRACE(fails_at);
    url_calls = 0;
    failing_url_call = fails_at;
    CurlOptions options;
    options.new_url = failing_new_url;
    CurlHttpClient c(options, std::make_shared<std::atomic<bool>>(false));
    const preview::SensorValue got = preview::fetch_sensor(c, "t", sensor, std::nullopt);
    if (fails_at <= 2) {
      EXPECT_EQ(got.error, "out of memory");
    } else {
      EXPECT_EQ(got.value, 1.0); // two hosts read, the header kept on its host
    }
  }
}

TEST(CurlHttpClient, TlsWithATestCertificate) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("plantora-tls-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                           key + " -out " + cert + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0)
    GTEST_SKIP() << "openssl could not make a certificate";
  httplib::SSLServer server(cert.c_str(), key.c_str());
  route(server);
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/value";
  EXPECT_EQ(read(*client(2000ms, cert), url).value, 7.0);
  EXPECT_EQ(read(*client(2000ms), url).error, "Connection failed"); // not trusted by the system
  server.stop();
  thread.join();
  std::filesystem::remove_all(dir);
}

} // namespace
} // namespace plantora::platform
