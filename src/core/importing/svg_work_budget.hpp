#pragma once
// Steps of the work a document can multiply beyond its size: selectors tried against elements,
// ancestors and siblings walked, declarations applied, elements read again for `<use>` copies.
// Once spent, every further step is refused and the import fails "drawing too large".

#include <cstddef>
#include <limits>

namespace plantora::importing {

class WorkBudget {
public:
  explicit WorkBudget(std::size_t steps = std::numeric_limits<std::size_t>::max()) : left_(steps) {}

  bool spend(std::size_t steps) {
    if (steps > left_) {
      left_ = 0;
      over_ = true;
      return false;
    }
    left_ -= steps;
    return true;
  }
  bool over() const { return over_; }
  std::size_t left() const { return left_; }

private:
  std::size_t left_;
  bool over_ = false;
};

} // namespace plantora::importing
