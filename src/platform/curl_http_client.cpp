#include "platform/curl_http_client.hpp"

#include "preview/header_name.hpp"
#include "util/within_memory.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace plantora::platform {

namespace {

// What the body callback shares with the transfer. The callback is called by curl, so it lets
// no exception out: it stops the transfer and leaves the cause here.
struct Transfer {
  std::string body;
  std::size_t max_body = 0;
  bool too_large = false;
  bool out_of_memory = false;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->body.size() + n > t->max_body) {
    t->too_large = true;
    return 0; // ends the transfer with a write error
  }
  try {
    t->body.append(data, n);
  } catch (const std::bad_alloc&) {
    t->out_of_memory = true;
    return 0;
  }
  return n;
}

// How often a transfer looks at the stop flag while nothing arrives. curl's own progress
// callback comes only once a second then, longer than exit waits for the run.
constexpr int STOP_POLL_MS = 50;

CURLcode as_transfer_code(CURLMcode code) {
  return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
}

// curl_easy_perform on the client's multi handle, which keeps the connections between requests;
// a raised stop flag ends the transfer within one poll.
CURLcode perform(CURLM* multi, CURL* easy, const std::atomic<bool>* stop) {
  if (stop && stop->load())
    return CURLE_ABORTED_BY_CALLBACK;
  if (const CURLMcode added = curl_multi_add_handle(multi, easy); added != CURLM_OK)
    return as_transfer_code(added);
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (const CURLMcode step = curl_multi_perform(multi, &running); step != CURLM_OK) {
      result = as_transfer_code(step);
      break;
    }
    if (running == 0) {
      int left = 0;
      while (const CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
          result = message->data.result;
      break;
    }
    if (stop && stop->load()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (const CURLMcode polled = curl_multi_poll(multi, nullptr, 0, STOP_POLL_MS, nullptr);
        polled != CURLM_OK) {
      result = as_transfer_code(polled);
      break;
    }
  }
  curl_multi_remove_handle(multi, easy);
  return result;
}

struct UrlFree {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
struct CurlStringFree {
  void operator()(char* text) const noexcept { curl_free(text); }
};
using CurlString = std::unique_ptr<char, CurlStringFree>;

// One part of a parsed URL, none when it has no such part.
CurlString url_part(CURLU* url, CURLUPart part, unsigned int flags, bool& out_of_memory) {
  char* text = nullptr;
  const CURLUcode code = curl_url_get(url, part, &text, flags);
  CurlString owned(text);
  if (code == CURLUE_OUT_OF_MEMORY)
    out_of_memory = true;
  return code == CURLUE_OK ? std::move(owned) : CurlString();
}

// "scheme://host:port" of a URL, empty when curl cannot read it; none when curl had no memory to
// read it, which fails the request: a wrong answer could send our headers to another host.
std::optional<std::string> host_of(const std::string& url, NewUrl new_url) {
  const std::unique_ptr<CURLU, UrlFree> parsed(new_url());
  if (!parsed)
    return std::nullopt;
  const CURLUcode set = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (set == CURLUE_OUT_OF_MEMORY)
    return std::nullopt;
  if (set != CURLUE_OK)
    return std::string();
  bool out_of_memory = false;
  const CurlString host = url_part(parsed.get(), CURLUPART_HOST, 0, out_of_memory);
  const CurlString port = url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, out_of_memory);
  const CurlString scheme = url_part(parsed.get(), CURLUPART_SCHEME, 0, out_of_memory);
  if (out_of_memory)
    return std::nullopt;
  std::string origin;
  if (scheme)
    origin.append(scheme.get()).append("://");
  if (host)
    origin += host.get();
  if (port)
    origin.append(":").append(port.get());
  return origin;
}

std::unexpected<preview::HttpError> out_of_memory_error() {
  return std::unexpected(
      preview::HttpError{preview::HttpFailure::Other, std::string(util::out_of_memory)});
}

// A header as curl takes it. curl reads "Name:" with nothing but blanks after it as "leave out
// my own header of that name, send nothing"; "Name;" is its way to send the header empty.
std::string header_line(const std::string& name, const std::string& value) {
  if (value.find_first_not_of(" \t\v\f") == std::string::npos)
    return name + ";";
  return name + ": " + value;
}

struct HeaderListFree {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListFree>;

// The request's headers as curl takes them, freed whatever ends the request. None when a line
// could not be added: a request is never sent without one of its headers, its token least of all.
std::optional<HeaderList>
header_list(const std::vector<std::pair<std::string, std::string>>& headers, HeaderAppend append) {
  HeaderList list;
  for (const auto& [name, value] : headers) {
    curl_slist* longer = append(list.get(), header_line(name, value).c_str());
    if (!longer)
      return std::nullopt;
    (void)list.release(); // the same list, grown, or the first node
    list.reset(longer);
  }
  return list;
}

preview::HttpFailure kind_of(CURLcode code) {
  switch (code) {
  case CURLE_OPERATION_TIMEDOUT:
    return preview::HttpFailure::Timeout;
  case CURLE_COULDNT_CONNECT:
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CACERT_BADFILE:
    return preview::HttpFailure::ConnectFailed;
  default:
    return preview::HttpFailure::Other;
  }
}

} // namespace

void init_curl_globally() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlHttpClient::CurlHttpClient(CurlOptions options, std::shared_ptr<const std::atomic<bool>> stop)
    : curl_(curl_easy_init()), multi_(curl_multi_init()), options_(std::move(options)),
      stop_(std::move(stop)) {
  if (!options_.append_header)
    options_.append_header = curl_slist_append;
  if (!options_.new_url)
    options_.new_url = curl_url;
}

CurlHttpClient::~CurlHttpClient() {
  if (curl_)
    curl_easy_cleanup(static_cast<CURL*>(curl_));
  if (multi_)
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::expected<preview::HttpResponse, preview::HttpError>
CurlHttpClient::get(const preview::HttpRequest& request) {
  CURL* curl = static_cast<CURL*>(curl_);
  if (!curl || !multi_)
    return std::unexpected(preview::HttpError{preview::HttpFailure::Other, "no HTTP client"});
  for (const auto& header : request.headers)
    if (!preview::is_http_header_name(header.first))
      return std::unexpected(preview::HttpError{preview::HttpFailure::Other,
                                                std::string(preview::invalid_header_name)});
  const auto started = std::chrono::steady_clock::now();
  const std::optional<std::string> origin = host_of(request.url, options_.new_url);
  if (!origin)
    return out_of_memory_error();
  std::string url = request.url;
  bool same_host = true;

  for (int hop = 0;; ++hop) {
    Transfer t;
    t.max_body = options_.max_body;
    curl_easy_reset(curl);
    char error_text[CURL_ERROR_SIZE] = {};
    auto headers = same_host ? header_list(request.headers, options_.append_header)
                             : std::optional(HeaderList());
    if (!headers)
      return out_of_memory_error();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    const long left = std::max<long>(1, static_cast<long>((options_.timeout - elapsed).count()));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers->get());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // A stopped transfer leaves a name lookup still in progress to end by itself, unwaited.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    if (!options_.ca_file.empty())
      curl_easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file.c_str());
    const CURLcode code = perform(static_cast<CURLM*>(multi_), curl, stop_.get());

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const std::string description = error_text[0] ? error_text : curl_easy_strerror(code);
    if (status == 0) // no response arrived
      return std::unexpected(preview::HttpError{kind_of(code), description});

    preview::HttpResponse response;
    response.status = status;
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
      response.content_type = type;
    if (code != CURLE_OK)
      response.read_error = t.too_large       ? std::string("response body too large")
                            : t.out_of_memory ? std::string(util::out_of_memory)
                                              : description;

    char* location = nullptr;
    const bool redirect = status >= 300 && status < 400 && code == CURLE_OK &&
                          curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
                          location;
    if (!redirect) {
      response.body = std::move(t.body);
      return response;
    }
    if (hop >= options_.max_redirects)
      return std::unexpected(preview::HttpError{
          preview::HttpFailure::Other,
          "Maximum (" + std::to_string(options_.max_redirects) + ") redirects followed"});
    url = location;
    const std::optional<std::string> next = host_of(url, options_.new_url);
    if (!next)
      return out_of_memory_error();
    if (next->empty() || (!next->starts_with("http://") && !next->starts_with("https://")))
      return std::unexpected(
          preview::HttpError{preview::HttpFailure::Other, "Unsupported protocol in redirect"});
    same_host = same_host && *next == *origin;
  }
}

} // namespace plantora::platform
