#pragma once
// The BIOS keyboard: the work of its INT 09h handler (scan code in, key word into the
// 16-word buffer and shift state at 0040:0017 out) and the INT 16h services 0, 1 and 2.
#include <cstdint>

#include "pc/bios/bios_data_area.h"
#include "pc/hardware/interrupt_vectors.h"

namespace pc {

class BiosKeyboard {
 public:
  BiosKeyboard(BiosDataArea& bda, InterruptVectors& vectors);

  // One byte from the keyboard controller, as the BIOS's INT 09h handler takes it.
  // Ctrl-Break empties the buffer, raises INT 1Bh and stores the word 0000.
  void handle_scan_code(uint8_t code);

  // INT 16h AH=1: whether a key waits (F11/F12, which only the enhanced services
  // deliver, are dropped on the way, as the standard services do).
  bool key_waiting();
  // INT 16h AH=0 for a key that waits: returns and removes it (0 if none waits).
  uint16_t read_key();
  // INT 16h AH=2.
  uint8_t shift_state() const { return bda_.byte(bda::SHIFT_STATE); }

  bool buffer_empty() const;
  void clear_buffer();

 private:
  bool store(uint16_t word);
  uint16_t front() const;
  void pop();
  void make_or_break(uint8_t code, bool extended);
  void set_shift_bit(uint8_t bit, bool on);
  void toggle(uint8_t bit, uint8_t held_bit, bool make);

  BiosDataArea& bda_;
  InterruptVectors& vectors_;
  bool extended_ = false;     // an E0 prefix came last
  int pause_bytes_left_ = 0;  // the rest of an E1 sequence
  uint8_t ctrl_keys_ = 0;     // bit 0 left, bit 1 right
  uint8_t alt_keys_ = 0;
  uint8_t held_locks_ = 0;  // lock and Insert keys held down, so repeats do not toggle
};

}  // namespace pc
