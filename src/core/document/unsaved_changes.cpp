/*
 * Records the project's revisions, fingerprints and name at save time; refresh hashes floors or
 * configuration again only when their revision has moved, and a difference, once found, holds
 * until mark_saved.
 */
#include "document/unsaved_changes.hpp"

#include "document/change_detector.hpp"

namespace plantora::document {

void UnsavedChanges::mark_saved(const Project& project) {
  changed_ = false;
  floors_revision_ = project.floors_revision();
  config_revision_ = project.config_revision();
  floors_ = floors_fingerprint(project.floors());
  config_ = config_fingerprint(project.config());
  name_ = project.name;
}

bool UnsavedChanges::refresh(const Project& project) {
  if (changed_)
    return true;
  if (project.floors_revision() != floors_revision_) {
    // The revision is stored even when the fingerprint matches, so the same state is hashed only
    // once.
    floors_revision_ = project.floors_revision();
    changed_ = floors_fingerprint(project.floors()) != floors_;
  }
  if (!changed_ && project.config_revision() != config_revision_) {
    config_revision_ = project.config_revision();
    changed_ = config_fingerprint(project.config()) != config_;
  }
  changed_ = changed_ || project.name != name_;
  return changed_;
}

} // namespace plantora::document
