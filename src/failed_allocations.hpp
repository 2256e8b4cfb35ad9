#pragma once
// Whether memory ran out anywhere in the background helper. The libraries it loads pictures
// with mostly go on when an allocation fails, leaving out what they could not make; the helper
// watches every allocation instead, so that a picture that needed more than its limit is
// refused rather than shown in part. Part of the helper alone: it replaces the allocation
// functions of the whole process.

namespace plantora::helper {

// True once any allocation of this process has failed.
bool allocation_failed();

// From now on a crash that follows a failed allocation (a library that aborts when it gets no
// memory, or uses memory it did not get) ends the process with `exit_code` instead.
void end_crashes_after_failed_allocation(int exit_code);

} // namespace plantora::helper
