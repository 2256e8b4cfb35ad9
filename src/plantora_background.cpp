// The background helper: loads one background picture for the program, which can end it at any
// time. Started by the program only.

#include "platform/background_helper.hpp"

int main() {
  return plantora::platform::run_background_helper(0, 1);
}
