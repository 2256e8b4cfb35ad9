#pragma once
// The HTTP client of a fetch run as a port: the real one speaks HTTP(S) through libcurl, tests
// answer from a table.

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plantora::preview {

struct HttpRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers; // sent in this order
};

struct HttpResponse {
  long status = 0;
  std::string body;                      // raw bytes
  std::string content_type;              // the header's value, or empty
  std::optional<std::string> read_error; // the body could not be read whole
};

enum class HttpFailure { Timeout, ConnectFailed, Other };

struct HttpError {
  HttpFailure kind = HttpFailure::Other;
  std::string description; // the client's own words, for Other
};

class HttpClient {
public:
  virtual ~HttpClient() = default;
  // One GET, awaited to the end of the body or the run's time-out.
  virtual std::expected<HttpResponse, HttpError> get(const HttpRequest& request) = 0;
};

} // namespace plantora::preview
