// Arbitrary responses to the connection test: always one line of outcome, always UTF-8.
#include "preview/connection_test.hpp"
#include "util/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plantora;
  const std::string_view response(reinterpret_cast<const char*>(data), size);
  if (!util::is_valid_utf8(response))
    return 0; // the exchange refuses such bytes before summarising
  const preview::ConnectionTestOutcome outcome = preview::summarise_response(response);
  if (outcome.text.empty() || !util::is_valid_utf8(outcome.text))
    std::abort();
  return 0;
}
