#include "pc/headless_display.h"

#include <time.h>

namespace pc {

void HeadlessDisplay::wait_input(uint64_t timeout_us) {
  // A signal (SIGINT) cuts the sleep short, which is what the machine wants.
  timespec pause{static_cast<time_t>(timeout_us / 1000000),
                 static_cast<long>(timeout_us % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace pc
