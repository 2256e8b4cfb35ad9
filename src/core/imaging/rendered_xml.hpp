#pragma once
// An SVG's XML read as the renderer's own parser reads it: the same library with the same
// options and the same entity rules, gzip-compressed files inflated as the renderer inflates
// them. A check of what this hands on sees the document that will be drawn, whatever its
// encoding or its spelling through character references and entities.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace plantora::imaging {

// The work one reading may do, shared with the documents it embeds: the bytes handed on
// (attribute values, texts, the replacement text of every entity looked up, every entity kept)
// may reach eight times the bytes of the outermost document plus 2 MiB. Every step saturates.
class XmlWork {
public:
  void read(std::uint64_t bytes);
  // False, and from then on always, once the bytes spent pass the allowance.
  bool spend(std::uint64_t bytes);

private:
  std::uint64_t read_ = 0;
  std::uint64_t spent_ = 0;
  bool exhausted_ = false;
};

class RenderedXmlHandler {
public:
  virtual ~RenderedXmlHandler() = default;
  // Every attribute of every element, those defaulted by the DTD included, after reference
  // expansion and normalisation. `name` is the local name, without a prefix.
  virtual std::expected<void, std::string> attribute(std::string_view name,
                                                     std::string_view value) = 0;
  // The whole text of a style element, and the data of every processing instruction.
  virtual std::expected<void, std::string> style_text(std::string_view text) = 0;
};

// Reads `bytes`; those of the outermost document count towards the work allowance. Fails with
// the handler's first error, "entities expand too far" once the work passes its allowance, or
// "unreadable XML …" where the parser gives up. Throws std::bad_alloc when memory runs out.
std::expected<void, std::string> read_rendered_xml(std::string_view bytes, bool outermost,
                                                   XmlWork& work, RenderedXmlHandler& handler);

} // namespace plantora::imaging
