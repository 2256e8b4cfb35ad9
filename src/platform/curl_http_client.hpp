#pragma once
// The fetch run's HTTP client on libcurl: one handle for the whole run, whose connections to one
// server are reused; http and https only; redirects followed by hand so that no header of ours
// reaches another host; a transfer in progress ends soon after the stop flag is raised.

#include "preview/http_client.hpp"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

struct curl_slist;
struct Curl_URL;

namespace plantora::platform {

// Adds one line to a request's header list as `curl_slist_append` does: NULL when it could not,
// the list then left as it was.
using HeaderAppend = curl_slist* (*)(curl_slist* list, const char* line);
// Makes a URL handle as `curl_url` does: NULL when there was no memory for it.
using NewUrl = Curl_URL* (*)();

struct CurlOptions {
  std::chrono::milliseconds timeout{10'000}; // connect to end of body, per request
  std::size_t max_body = 1 << 20;
  int max_redirects = 5;
  std::string ca_file;                  // extra trust for tests; empty: the system's store
  HeaderAppend append_header = nullptr; // for tests that make it fail; null: curl's own
  NewUrl new_url = nullptr;             // likewise
};

class CurlHttpClient final : public preview::HttpClient {
public:
  CurlHttpClient(CurlOptions options, std::shared_ptr<const std::atomic<bool>> stop);
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  std::expected<preview::HttpResponse, preview::HttpError>
  get(const preview::HttpRequest& request) override;

private:
  void* curl_;
  void* multi_; // holds the connections between requests
  CurlOptions options_;
  std::shared_ptr<const std::atomic<bool>> stop_;
};

// Once, on the main thread, before any client is made.
void init_curl_globally();

} // namespace plantora::platform
