#include "pc/host/interrupt_signal.h"

#include <poll.h>
#include <signal.h>

#include <atomic>
#include <ctime>

namespace pc {

namespace {

std::atomic<bool> interrupt_noted{false};

}  // namespace

void note_interrupt_signal() { interrupt_noted.store(true); }

bool take_interrupt_signal() { return interrupt_noted.exchange(false); }

void sleep_until_signal(uint64_t timeout_us) {
  // SIGINT stays blocked from the look at the flag until ppoll unblocks it atomically, so
  // one that comes in between ends the sleep instead of being left for the next wake.
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
  if (!interrupt_noted.load()) {
    timespec pause{static_cast<time_t>(timeout_us / 1000000),
                   static_cast<long>(timeout_us % 1000000) * 1000};
    ppoll(nullptr, 0, timeout_us == NO_DEADLINE_US ? nullptr : &pause, &previous);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace pc
