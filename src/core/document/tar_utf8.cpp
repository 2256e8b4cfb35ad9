#include "document/tar_utf8.hpp"

#include "util/utf8.hpp"

namespace plantora::document::tar {

namespace {

std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  return 1; // ASCII, or a byte the check refuses on its own
}

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

} // namespace

bool Utf8Stream::feed(std::string_view piece) {
  if (!ok_)
    return false;
  if (!pending_.empty()) {
    const std::size_t need =
        sequence_length(static_cast<unsigned char>(pending_[0])) - pending_.size();
    const std::size_t take = need < piece.size() ? need : piece.size();
    pending_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    if (take < need)
      return true;
    ok_ = util::is_valid_utf8(pending_);
    pending_.clear();
    if (!ok_)
      return false;
  }
  // Keep back a sequence that the end of the piece cuts.
  std::size_t cut = piece.size();
  for (std::size_t back = 1; back <= 4 && back <= piece.size(); ++back) {
    const auto c = static_cast<unsigned char>(piece[piece.size() - back]);
    if (is_continuation(c))
      continue;
    if (sequence_length(c) > back)
      cut = piece.size() - back;
    break;
  }
  ok_ = util::is_valid_utf8(piece.substr(0, cut));
  if (ok_)
    pending_.assign(piece.substr(cut));
  return ok_;
}

} // namespace plantora::document::tar
