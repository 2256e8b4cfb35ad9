#pragma once
// The archive member that holds a floor's picture, and the floor ids that can name one. A floor
// whose id cannot would make every save of its project fail, so such an id is refused where it
// comes in: with the floors of an opened project and with a configuration.

#include <optional>
#include <string>
#include <string_view>

namespace plantora::json {
class Reader;
}

namespace plantora::document {

// "floors/" + id + ".svg".
std::string floor_member_name(std::string_view id);

// The id as a message shows it: quoted, cut to its first 64 bytes.
std::string shown_floor_id(std::string_view id);

// Why a floor of this id could not be saved, naming the id (cut to its first 64 bytes), e.g.
// `floor id "../x" is not allowed: paths in archives must not have `..``; none when it can.
std::optional<std::string> floor_id_fault(std::string_view id);

// A floor's "id" in JSON: a string, and a reading error at its end when it is not allowed.
bool read_floor_id(json::Reader& r, std::string& id);

} // namespace plantora::document
