// Feeds arbitrary bytes to the project archive reader; whatever opens must save and open again
// to the same project.
#include "document/svj.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plantora::document;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto project = svj::load_project_from_bytes(bytes);
  if (!project) {
    if (project.error().message.empty())
      std::abort();
    return 0;
  }
  if (project->floors().empty() || project->selected_floor_index >= project->floors().size())
    std::abort();
  const plantora::util::TestWallClock clock;
  Project copy = *project;
  const auto saved = svj::save_project_to_bytes(copy, clock);
  // What opens can be saved: ids that no member name could hold are refused at the open.
  if (!saved)
    std::abort();
  const auto again = svj::load_project_from_bytes(*saved);
  if (!again || again->floors() != copy.floors() || !(again->config() == copy.config()) ||
      again->name != copy.name)
    std::abort();
  return 0;
}
