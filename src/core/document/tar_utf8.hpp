#pragma once
// UTF-8 checking of a member's content as it streams by, in pieces of any size.

#include <string>
#include <string_view>

namespace plantora::document::tar {

class Utf8Stream {
public:
  // False once anything fed so far is no well-formed UTF-8.
  bool feed(std::string_view piece);
  // False when the content ended inside a sequence.
  bool finish() const { return ok_ && pending_.empty(); }

private:
  std::string pending_; // the start of a sequence cut by the end of a piece (at most 3 bytes)
  bool ok_ = true;
};

} // namespace plantora::document::tar
