/*
 * Draws 16 random bytes through libuuid and unparses them into 36 characters plus the terminating
 * null that `text` holds.
 */
#include "ui/canvas/element_ids.hpp"

#include <uuid/uuid.h>

namespace plantora::ui {

std::string new_uuid() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

} // namespace plantora::ui
