#pragma once
// Some host libraries leak on their own when SDL starts and stops them (libdbus, Mesa's
// DRI drivers, which are unloaded before LeakSanitizer could name them). Allocations
// made while a HostLeakScope lives are not reported as leaks; outside it, every leak is.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_LEAK__)
#define LMD_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define LMD_LEAK_CHECKS 1
#endif
#endif

#ifdef LMD_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace pc {

class HostLeakScope {
 public:
#ifdef LMD_LEAK_CHECKS
  HostLeakScope() { __lsan_disable(); }
  ~HostLeakScope() { __lsan_enable(); }
#else
  HostLeakScope() {}
  ~HostLeakScope() {}
#endif
  HostLeakScope(const HostLeakScope&) = delete;
  HostLeakScope& operator=(const HostLeakScope&) = delete;
};

}  // namespace pc
