#pragma once
// What the archive's writer and reader share of their errors: the `Io` error and the rule that
// a save or an open running out of memory fails with it, leaving everything else as it was.

#include "document/svj.hpp"
#include "util/within_memory.hpp"

#include <string>
#include <utility>

namespace plantora::document::svj {

inline SvjError io(std::string message) {
  return {SvjError::Kind::Io, std::move(message)};
}

// `work()`, or the `Io` error "out of memory" when memory ran out on the way.
template <class Work> auto within_memory(Work&& work) {
  using Result = decltype(work());
  return util::within_memory(std::forward<Work>(work), [](std::string_view why) {
    return Result(std::unexpect, io(std::string(why)));
  });
}

} // namespace plantora::document::svj
