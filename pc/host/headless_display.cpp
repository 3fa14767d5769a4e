#include "pc/host/headless_display.h"

#include "pc/host/interrupt_signal.h"

namespace pc {

// Nothing but a signal (SIGINT) can bring input here, so a wait without a deadline
// lasts until one comes.
void HeadlessDisplay::wait_input(uint64_t timeout_us) { sleep_until_signal(timeout_us); }

}  // namespace pc
