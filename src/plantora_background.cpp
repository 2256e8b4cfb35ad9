// The background helper: loads one background picture for the program, which can end it at any
// time. Started by the program only, with the limits it may spend on the picture.

#include "failed_allocations.hpp"
#include "platform/background_helper.hpp"
#include "platform/helper_limits.hpp"

int main(int argc, char** argv) {
  const auto limits = plantora::platform::read_helper_arguments(argc, argv);
  if (!limits) {
    return 2;
  }
  plantora::helper::end_crashes_after_failed_allocation(
      plantora::platform::helper_out_of_memory_exit);
  return plantora::platform::run_background_helper(0, 1, *limits,
                                                   plantora::helper::allocation_failed);
}
