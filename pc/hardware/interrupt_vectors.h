#pragma once
// The real-mode interrupt vector table. A handler is a plain function: the machine calls
// it at a service point as the CPU would on an interrupt, and a handler that chains calls
// the previous vector's function itself.
#include <array>

namespace pc {

using InterruptHandler = void (*)();

namespace vec {
inline constexpr int KEYBOARD = 0x09;
inline constexpr int CTRL_BREAK = 0x1B;
inline constexpr int CTRL_C = 0x23;
inline constexpr int CRITICAL_ERROR = 0x24;
}  // namespace vec

class InterruptVectors {
 public:
  InterruptHandler get(int number) const { return table_[number & 0xFF]; }
  void set(int number, InterruptHandler handler) { table_[number & 0xFF] = handler; }
  void raise(int number) const {
    if (InterruptHandler handler = table_[number & 0xFF]) handler();
  }

 private:
  std::array<InterruptHandler, 256> table_{};
};

}  // namespace pc
