#pragma once
// LMD_TRACE_FIRST_FRAME=1 makes a display report its first presented frame on standard
// error, once: the wall-clock time (seconds since the epoch, for a caller that noted when
// it started the program) and the milliseconds since the process started (the kernel
// counts that start in clock ticks, usually 10 ms). bench/first_frame.sh reads it.
namespace pc {

class FirstFrameTrace {
 public:
  FirstFrameTrace();
  // The display has just presented a frame.
  void presented();

 private:
  bool armed_ = false;
};

}  // namespace pc
