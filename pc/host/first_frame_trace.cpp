#include "pc/host/first_frame_trace.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

double seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Seconds since boot at which this process started, or a negative number.
double process_start_since_boot() {
  std::FILE* file = std::fopen("/proc/self/stat", "r");
  if (!file) return -1;
  char text[1024] = {};
  size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[length] = '\0';
  // The fields after the command name, which may hold spaces and ends at the last ')'.
  const char* field = std::strrchr(text, ')');
  if (!field) return -1;
  // starttime is field 22; field 3 follows the ')'.
  for (int number = 2; number < 22 && field; ++number) field = std::strchr(field + 1, ' ');
  if (!field) return -1;
  unsigned long long ticks = std::strtoull(field + 1, nullptr, 10);
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

FirstFrameTrace::FirstFrameTrace() {
  const char* value = std::getenv("LMD_TRACE_FIRST_FRAME");
  armed_ = value && std::strcmp(value, "1") == 0;
}

void FirstFrameTrace::presented() {
  if (!armed_) return;
  armed_ = false;
  double wall = seconds(CLOCK_REALTIME);
  double start = process_start_since_boot();
  double since_start_ms = start < 0 ? -1 : (seconds(CLOCK_BOOTTIME) - start) * 1000;
  std::fprintf(stderr, "first frame: at %.6f s, %.1f ms after the process started\n", wall,
               since_start_ms);
}

}  // namespace pc
