/*
 * Checks UTF-8 across piece boundaries by holding back an incomplete sequence at the end of each
 * piece and completing it from the start of the next, so each piece is validated except that
 * held-back tail.
 */
#include "document/tar_utf8.hpp"

#include "util/utf8.hpp"

namespace plantora::document::tar {

bool Utf8Stream::feed(std::string_view piece) {
  if (!ok_)
    return false;
  if (!pending_.empty()) {
    // E.g. a held E2 needs two more bytes; if the new piece has only one, it is appended and the
    // check waits for more.
    const std::size_t need =
        util::utf8_sequence_length(static_cast<unsigned char>(pending_[0])) - pending_.size();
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
  // Steps back over continuation bytes to the last lead byte within four bytes of the end; a piece
  // ending E2 82 keeps both back, as E2 starts a three-byte sequence.
  for (std::size_t back = 1; back <= 4 && back <= piece.size(); ++back) {
    const auto c = static_cast<unsigned char>(piece[piece.size() - back]);
    if (util::is_utf8_continuation(c))
      continue;
    if (util::utf8_sequence_length(c) > back)
      cut = piece.size() - back;
    break;
  }
  ok_ = util::is_valid_utf8(piece.substr(0, cut));
  if (ok_)
    pending_.assign(piece.substr(cut));
  return ok_;
}

} // namespace plantora::document::tar
