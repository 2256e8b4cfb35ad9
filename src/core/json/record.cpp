/*
 * Out-of-line helpers for the record and variant readers: a linear search for a field or variant
 * name, and the error messages for a missing, duplicate or unknown name and for a too-short array
 * form. The bool helpers return whatever r.fail returns, and find_variant returns -1 after
 * reporting.
 */
#include "json/record.hpp"

namespace plantora::json::detail {

int find_field(const RecordSpec& layout, std::string_view key) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].name == key)
      return static_cast<int>(i);
  return -1;
}

// Bit i of seen marks field i as read, so this holds only while records have at most 32 fields;
// the first unread field required in the object form is reported.
bool missing_field(Reader& r, const RecordSpec& layout, std::uint32_t seen) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].required_in_object && !(seen & (std::uint32_t{1} << i)))
      return r.fail("missing field `" + std::string(layout.fields[i].name) + "`");
  return true;
}

bool short_array(Reader& r, const RecordSpec& layout, std::size_t index) {
  // index is the number of elements the array held, and only a required field at or after it is an
  // error. For example, three fields with only the last optional and the input [1] give "invalid
  // length 1, expected … with 3 elements".
  for (std::size_t i = index; i < layout.fields.size(); ++i) {
    if (!layout.fields[i].required_in_array)
      continue;
    const std::size_t k = layout.fields.size();
    return r.fail("invalid length " + std::to_string(i) + ", expected " + std::string(layout.name) +
                  " with " + std::to_string(k) + (k == 1 ? " element" : " elements"));
  }
  return true;
}

bool duplicate_field(Reader& r, std::string_view name) {
  return r.fail("duplicate field `" + std::string(name) + "`");
}

int find_variant(Reader& r, const VariantSpec& layout, std::string_view name) {
  for (std::size_t i = 0; i < layout.variants.size(); ++i)
    if (layout.variants[i] == name)
      return static_cast<int>(i);
  std::string message = "unknown variant `" + std::string(name) + "`, expected one of ";
  for (std::size_t i = 0; i < layout.variants.size(); ++i) {
    if (i > 0)
      message += ", ";
    message += "`" + std::string(layout.variants[i]) + "`";
  }
  r.fail(std::move(message));
  return -1;
}

} // namespace plantora::json::detail

namespace plantora::json {

bool unit_variant_error(Reader& r, std::string_view kind, const VariantSpec& layout,
                        std::size_t index) {
  return r.fail("invalid type: unit variant, expected " + std::string(kind) + " " +
                std::string(layout.name) + "::" + std::string(layout.variants[index]));
}

} // namespace plantora::json
