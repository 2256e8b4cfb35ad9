#pragma once
// Projects of floors and configuration floors given by their ids alone.

#include "document/project.hpp"

#include <string>
#include <vector>

namespace plantora::document {

using Ids = std::vector<std::string>;

// Floors and configuration floors named "Floor {id}", the latter with the program's svg_path.
inline Project with_ids(const Ids& floors, const Ids& configs) {
  Project p = Project::make_default();
  p.floors_mut().clear();
  for (const auto& id : floors)
    p.floors_mut().emplace_back(id, "Floor " + id);
  p.config_mut().floors.clear();
  for (const auto& id : configs)
    p.config_mut().floors.push_back({id, "Floor " + id, floor_svg_path(id), {}});
  return p;
}

inline Ids floor_ids(const Project& p) {
  Ids out;
  for (const auto& f : p.floors())
    out.push_back(f.id);
  return out;
}

inline Ids config_ids(const Project& p) {
  Ids out;
  for (const auto& f : p.config().floors)
    out.push_back(f.id);
  return out;
}

} // namespace plantora::document
