#include "importing/svg_xml.hpp"

#include "importing/svg_selector.hpp"

#include <cstdlib>

namespace plantora::importing {

namespace {

// What the parse on this thread may still allocate. pugixml takes its tree from pages of 32 KiB;
// an allocation above a page can only be the buffer a UTF-16 or UTF-32 file is converted into,
// which has its own allowance so that it cannot leave room for more tree.
struct Allowance {
  std::size_t tree = 0;
  std::size_t buffers = 0;
  bool exceeded = false;
};
constexpr std::size_t kPageBytes = 64 * 1024;
thread_local Allowance* t_allowance = nullptr;

void* allocate(std::size_t size) {
  if (Allowance* a = t_allowance) {
    std::size_t& left = size > kPageBytes ? a->buffers : a->tree;
    if (size > left) {
      a->exceeded = true;
      return nullptr;
    }
    left -= size;
  }
  return std::malloc(size);
}

void deallocate(void* p) {
  std::free(p);
}

// Installed before main, while no other thread can be inside pugixml. Other threads' parses, with
// no allowance of theirs, allocate as before.
[[maybe_unused]] const bool kInstalled = [] {
  pugi::set_memory_management_functions(allocate, deallocate);
  return true;
}();

class AllowanceScope {
public:
  explicit AllowanceScope(Allowance& a) { t_allowance = &a; }
  ~AllowanceScope() { t_allowance = nullptr; }
  AllowanceScope(const AllowanceScope&) = delete;
  AllowanceScope& operator=(const AllowanceScope&) = delete;
};

} // namespace

std::expected<pugi::xml_node, std::string> parse_svg_xml(std::string& text, pugi::xml_document& doc,
                                                         std::size_t max_tree_bytes) {
  Allowance allowance{max_tree_bytes, 2 * text.size() + kPageBytes};
  pugi::xml_parse_result r;
  {
    const AllowanceScope scope(allowance);
    // The default options read no DTD and expand only the predefined and numeric entities. A
    // blank that is an element's only content is kept, since it makes the element not :empty.
    r = doc.load_buffer_inplace(text.data(), text.size(),
                                pugi::parse_default | pugi::parse_ws_pcdata_single,
                                pugi::encoding_auto);
  }
  if (!r) {
    if (allowance.exceeded) {
      return std::unexpected(std::string("drawing too large"));
    }
    if (r.status == pugi::status_out_of_memory) {
      return std::unexpected(std::string("out of memory"));
    }
    return std::unexpected(std::string(r.description()) + " at offset " + std::to_string(r.offset));
  }
  const pugi::xml_node root = doc.document_element();
  if (!root || local_name(root) != "svg") {
    return std::unexpected(std::string("the root element is not svg"));
  }
  return root;
}

} // namespace plantora::importing
