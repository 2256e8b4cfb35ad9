#include "imaging/rendered_xml.hpp"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

namespace plantora::imaging {

namespace {

constexpr std::uint64_t work_per_byte_read = 8;
constexpr std::uint64_t work_allowance = 2 * 1024 * 1024;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max()
                                                : product;
}

std::string_view text_of(const xmlChar* s) {
  return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

// The file's bytes as the parser asks for them, inflated first when they start as gzip does.
class Source {
public:
  Source(std::string_view bytes, bool outermost, XmlWork& work)
      : bytes_(bytes), outermost_(outermost), work_(work) {
    gzip_ = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
            static_cast<unsigned char>(bytes[1]) == 0x8b;
    if (gzip_) {
      if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) {
        throw std::bad_alloc();
      }
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
      inflating_ = true;
    }
  }
  ~Source() {
    if (gzip_) {
      inflateEnd(&z_);
    }
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  // The parser's read callback: bytes given, 0 at the end, -1 for a broken stream.
  static int read(void* context, char* out, int length) {
    auto& self = *static_cast<Source*>(context);
    const int given = self.gzip_ ? self.inflate_into(out, length) : self.copy_into(out, length);
    if (given > 0 && self.outermost_) {
      self.work_.read(static_cast<std::uint64_t>(given));
    }
    return given;
  }
  static int close(void*) { return 0; }

private:
  int copy_into(char* out, int length) {
    const std::size_t n = std::min(bytes_.size() - at_, static_cast<std::size_t>(length));
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
  }

  // One gzip member, as the renderer reads one; what follows it is ignored.
  int inflate_into(char* out, int length) {
    if (!inflating_) {
      return 0;
    }
    z_.next_out = reinterpret_cast<Bytef*>(out);
    z_.avail_out = static_cast<uInt>(length);
    while (z_.avail_out == static_cast<uInt>(length)) {
      const std::size_t fed = reinterpret_cast<const char*>(z_.next_in) - bytes_.data();
      z_.avail_in = static_cast<uInt>(
          std::min<std::size_t>(bytes_.size() - fed, std::numeric_limits<uInt>::max()));
      const int status = inflate(&z_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        inflating_ = false;
        break;
      }
      if (status != Z_OK) {
        return -1; // broken or cut short
      }
    }
    return length - static_cast<int>(z_.avail_out);
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool outermost_;
  XmlWork& work_;
  bool gzip_ = false;
  bool inflating_ = false;
  z_stream z_{};
};

// The state the parser's callbacks share. They run inside the C library: nothing may be thrown
// through it, so a failure is recorded here and the parser stopped.
struct Reading {
  xmlParserCtxtPtr parser = nullptr;
  XmlWork& work;
  RenderedXmlHandler& handler;
  // Internal general entities, the first declaration of a name standing, as the renderer keeps
  // them. External ones are never loaded; parameter ones never reach the document.
  std::map<std::string, xmlEntityPtr, std::less<>> entities;
  int open_styles = 0;
  std::string style;
  std::optional<std::string> failure;
  bool out_of_memory = false;

  Reading(XmlWork& w, RenderedXmlHandler& h) : work(w), handler(h) {}
  ~Reading() {
    for (auto& [name, entity] : entities) {
      free_entity(entity);
    }
  }
  // The parser keeps the raw text of a declared entity in it, which freeing it as a node misses.
  static void free_entity(xmlEntityPtr entity) {
    xmlFree(entity->orig);
    entity->orig = nullptr;
    xmlFreeNode(reinterpret_cast<xmlNodePtr>(entity));
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

  bool stopped() const { return failure || out_of_memory; }
  void fail(std::string why) {
    if (!stopped()) {
      failure = std::move(why);
    }
    xmlStopParser(parser);
  }
  bool spend(std::uint64_t bytes) {
    if (!work.spend(bytes)) {
      fail("entities expand too far");
      return false;
    }
    return true;
  }
  void check(const std::expected<void, std::string>& result) {
    if (!result) {
      fail(result.error());
    }
  }
  template <typename F> void guarded(F&& f) {
    if (stopped()) {
      return;
    }
    try {
      f();
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
      xmlStopParser(parser);
    }
  }
};

struct ParserFree {
  void operator()(xmlParserCtxtPtr parser) const {
    if (parser->myDoc != nullptr) {
      xmlFreeDoc(parser->myDoc);
    }
    xmlFreeParserCtxt(parser);
  }
};

Reading& reading_of(void* user) {
  return *static_cast<Reading*>(user);
}

xmlEntityPtr get_entity(void* user, const xmlChar* name) {
  Reading& r = reading_of(user);
  xmlEntityPtr found = nullptr;
  r.guarded([&] {
    const auto e = r.entities.find(text_of(name));
    if (e != r.entities.end() &&
        r.spend(saturating_add(1, static_cast<std::uint64_t>(std::max(0, e->second->length))))) {
      found = e->second;
    }
  });
  return found;
}

void entity_decl(void* user, const xmlChar* name, int type, const xmlChar*, const xmlChar*,
                 xmlChar* content) {
  Reading& r = reading_of(user);
  if (type != XML_INTERNAL_GENERAL_ENTITY || content == nullptr) {
    return;
  }
  r.guarded([&] {
    // What keeping it costs: its name, its text, and the bookkeeping of both libraries.
    constexpr std::uint64_t kept_entity = 256;
    const std::uint64_t cost = kept_entity + text_of(name).size() + text_of(content).size();
    if (!r.spend(cost) || r.entities.contains(text_of(name))) {
      return;
    }
    xmlEntityPtr entity = xmlNewEntity(nullptr, name, type, nullptr, nullptr, content);
    if (entity == nullptr) {
      throw std::bad_alloc();
    }
    try {
      r.entities.emplace(std::string(text_of(name)), entity);
    } catch (...) {
      Reading::free_entity(entity);
      throw;
    }
  });
}

void unparsed_entity_decl(void*, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {}

void start_element(void* user, const xmlChar* local_name, const xmlChar*, const xmlChar*, int,
                   const xmlChar**, int attribute_count, int, const xmlChar** attributes) {
  Reading& r = reading_of(user);
  r.guarded([&] {
    const std::string_view name = text_of(local_name);
    if (!r.spend(saturating_add(1, name.size()))) {
      return;
    }
    if (name == "style") {
      ++r.open_styles;
    }
    // Five pointers an attribute: local name, prefix, namespace, value start and end.
    for (int i = 0; i < attribute_count && !r.stopped(); ++i) {
      const xmlChar** a = attributes + 5 * i;
      const std::string_view value(reinterpret_cast<const char*>(a[3]),
                                   static_cast<std::size_t>(a[4] - a[3]));
      if (r.spend(saturating_add(1, value.size()))) {
        r.check(r.handler.attribute(text_of(a[0]), value));
      }
    }
  });
}

void end_element(void* user, const xmlChar* local_name, const xmlChar*, const xmlChar*) {
  Reading& r = reading_of(user);
  r.guarded([&] {
    if (text_of(local_name) != "style" || r.open_styles == 0 || --r.open_styles > 0) {
      return;
    }
    const std::string text = std::move(r.style);
    r.style.clear();
    r.check(r.handler.style_text(text));
  });
}

void characters(void* user, const xmlChar* text, int length) {
  Reading& r = reading_of(user);
  r.guarded([&] {
    if (r.spend(static_cast<std::uint64_t>(std::max(0, length))) && r.open_styles > 0) {
      r.style.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    }
  });
}

void processing_instruction(void* user, const xmlChar*, const xmlChar* data) {
  Reading& r = reading_of(user);
  r.guarded([&] {
    const std::string_view text = text_of(data);
    if (r.spend(saturating_add(1, text.size()))) {
      r.check(r.handler.style_text(text));
    }
  });
}

// The parser reports through here instead of printing; whether it gives up is its own verdict.
void structured_error(void*, xmlErrorPtr) {}

// The callbacks the renderer sets, and no others: which ones exist changes what the parser does.
xmlSAXHandler renderer_callbacks() {
  xmlSAXHandler h{};
  h.getEntity = get_entity;
  h.entityDecl = entity_decl;
  h.unparsedEntityDecl = unparsed_entity_decl;
  h.getParameterEntity = get_entity;
  h.characters = characters;
  h.cdataBlock = characters;
  h.startElementNs = start_element;
  h.endElementNs = end_element;
  h.processingInstruction = processing_instruction;
  h.serror = structured_error;
  h.initialized = XML_SAX2_MAGIC;
  return h;
}

std::string parser_failure(xmlParserCtxtPtr parser) {
  const xmlError* e = xmlCtxtGetLastError(parser);
  if (e == nullptr || e->message == nullptr) {
    return "unreadable XML";
  }
  std::string_view message = e->message;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.remove_suffix(1);
  }
  return "unreadable XML (line " + std::to_string(e->line) + ", column " + std::to_string(e->int2) +
         "): " + std::string(message);
}

} // namespace

void XmlWork::read(std::uint64_t bytes) {
  read_ = saturating_add(read_, bytes);
}

bool XmlWork::spend(std::uint64_t bytes) {
  spent_ = saturating_add(spent_, bytes);
  const std::uint64_t allowed =
      saturating_add(saturating_mul(read_, work_per_byte_read), work_allowance);
  exhausted_ = exhausted_ || spent_ > allowed;
  return !exhausted_;
}

std::expected<void, std::string> read_rendered_xml(std::string_view bytes, bool outermost,
                                                   XmlWork& work, RenderedXmlHandler& handler) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });

  Source source(bytes, outermost, work);
  Reading reading(work, handler);
  xmlSAXHandler callbacks = renderer_callbacks();
  // The close callback is called on failure too, and owns nothing here.
  // Freed before the entities it may still point at.
  const std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlCreateIOParserCtxt(
      &callbacks, &reading, Source::read, Source::close, &source, XML_CHAR_ENCODING_NONE));
  if (parser == nullptr) {
    throw std::bad_alloc();
  }
  reading.parser = parser.get();
  // The renderer's options: no network, no size beyond the parser's own limits, and internal
  // entities replaced by their text.
  xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_BIG_LINES);
  parser->replaceEntities = 1;
  const bool well_formed = xmlParseDocument(parser.get()) == 0;
  if (reading.out_of_memory) {
    throw std::bad_alloc();
  }
  if (reading.failure) {
    return std::unexpected(*reading.failure);
  }
  if (!well_formed) {
    return std::unexpected(parser_failure(parser.get()));
  }
  return {};
}

} // namespace plantora::imaging
