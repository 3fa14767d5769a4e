/*
 * Turns the bytes of the keyboard into key words and queues them in the ring buffer of the BIOS
 * data area, from which key_waiting and read_key take them. handle_scan_code deals with the
 * prefixes and passes single keys to make_or_break, which updates the shift state or looks up a
 * word for store. Head, tail and shift bits live in the data area itself, so a program that
 * changes them there changes what happens here. Only prefix progress and the record of held keys
 * are private.
 */
#include "pc/bios/bios_keyboard.h"

#include "pc/hardware/scan_codes.h"

namespace pc {

namespace {

constexpr uint16_t NULL_KEY = 0x0000;
// Bits of held_locks_.
constexpr uint8_t HELD_SCROLL = 0x01, HELD_NUM = 0x02, HELD_CAPS = 0x04, HELD_INSERT = 0x08;

// The offset after the last slot wraps to the first: 3Ch + 2 = 3Eh, which becomes 1Eh.
uint16_t next_slot(uint16_t offset) {
  offset += 2;
  return offset >= bda::KEY_BUFFER_END ? bda::KEY_BUFFER_START : offset;
}

}  // namespace

BiosKeyboard::BiosKeyboard(BiosDataArea& bda, InterruptVectors& vectors)
    : bda_(bda), vectors_(vectors) {
  clear_buffer();
}

void BiosKeyboard::clear_buffer() {
  bda_.set_word(bda::KEY_BUFFER_HEAD, bda::KEY_BUFFER_START);
  bda_.set_word(bda::KEY_BUFFER_TAIL, bda::KEY_BUFFER_START);
}

bool BiosKeyboard::buffer_empty() const {
  return bda_.word(bda::KEY_BUFFER_HEAD) == bda_.word(bda::KEY_BUFFER_TAIL);
}

// Equal head and tail mean empty, so one slot always stays free and the 16 words hold at most 15
// keys.
bool BiosKeyboard::store(uint16_t word) {
  uint16_t tail = bda_.word(bda::KEY_BUFFER_TAIL);
  uint16_t next = next_slot(tail);
  if (next == bda_.word(bda::KEY_BUFFER_HEAD)) return false;  // full: the key is lost
  bda_.set_word(tail, word);
  bda_.set_word(bda::KEY_BUFFER_TAIL, next);
  return true;
}

// The head holds an offset, not a key, hence the double read. The result means something only
// while the buffer is not empty.
uint16_t BiosKeyboard::front() const { return bda_.word(bda_.word(bda::KEY_BUFFER_HEAD)); }

void BiosKeyboard::pop() {
  bda_.set_word(bda::KEY_BUFFER_HEAD, next_slot(bda_.word(bda::KEY_BUFFER_HEAD)));
}

// Not a mere test: it removes words with scan codes 85h to 8Ch and a low byte of 0, such as 8500h,
// until another word is in front.
bool BiosKeyboard::key_waiting() {
  while (!buffer_empty()) {
    uint16_t word = front();
    uint8_t scan = word >> 8;
    bool enhanced_only = (scan >= 0x85 && scan <= 0x8C) && (word & 0xFF) == 0;
    if (!enhanced_only) return true;
    pop();
  }
  return false;
}

// A 0 can also be the word stored by Ctrl-Break; key_waiting beforehand tells the two apart.
uint16_t BiosKeyboard::read_key() {
  if (!key_waiting()) return 0;
  uint16_t word = front();
  pop();
  return word;
}

void BiosKeyboard::set_shift_bit(uint8_t bit, bool on) {
  uint8_t state = bda_.byte(bda::SHIFT_STATE);
  bda_.set_byte(bda::SHIFT_STATE, on ? (state | bit) : (state & ~bit));
}

// Flips the state on the first make only. The held bit blocks repeats until the key's release
// clears it.
void BiosKeyboard::toggle(uint8_t bit, uint8_t held_bit, bool is_make) {
  if (!is_make) {
    held_locks_ &= ~held_bit;
    return;
  }
  if (held_locks_ & held_bit) return;  // a typematic repeat
  held_locks_ |= held_bit;
  bda_.set_byte(bda::SHIFT_STATE, bda_.byte(bda::SHIFT_STATE) ^ bit);
}

void BiosKeyboard::handle_scan_code(uint8_t code) {
  // Pause sends E1 1D 45 E1 9D C5. This test comes first so that the second E1 is swallowed as
  // well, and 1D and 45 are not taken for Ctrl and Num Lock.
  if (pause_bytes_left_ > 0) {
    --pause_bytes_left_;
    return;
  }
  if (code == make::PAUSE_PREFIX) {
    pause_bytes_left_ = 5;
    return;
  }
  if (code == make::EXTENDED_PREFIX) {
    extended_ = true;
    return;
  }
  bool extended = extended_;
  // The prefix counts for one byte only.
  extended_ = false;
  make_or_break(code, extended);
}

void BiosKeyboard::make_or_break(uint8_t code, bool extended) {
  bool is_make = (code & make::RELEASE) == 0;
  uint8_t key = code & 0x7F;

  switch (key) {
    case make::LEFT_SHIFT:
    case make::RIGHT_SHIFT:
      if (extended) return;  // the keyboard's fake shifts around grey keys
      set_shift_bit(key == make::LEFT_SHIFT ? shift_bits::LEFT_SHIFT : shift_bits::RIGHT_SHIFT,
                    is_make);
      return;
    case make::CTRL: {
      // Each of the two keys has its own bit, so with both held (3) letting go of the left one
      // leaves 2 and Ctrl stays on.
      uint8_t side = extended ? 2 : 1;
      ctrl_keys_ = is_make ? (ctrl_keys_ | side) : (ctrl_keys_ & ~side);
      set_shift_bit(shift_bits::CTRL, ctrl_keys_ != 0);
      return;
    }
    case make::ALT: {
      uint8_t side = extended ? 2 : 1;
      alt_keys_ = is_make ? (alt_keys_ | side) : (alt_keys_ & ~side);
      set_shift_bit(shift_bits::ALT, alt_keys_ != 0);
      return;
    }
    case make::CAPS_LOCK:
      toggle(shift_bits::CAPS_LOCK, HELD_CAPS, is_make);
      return;
    case make::NUM_LOCK:
      toggle(shift_bits::NUM_LOCK, HELD_NUM, is_make);
      return;
    case make::SCROLL_LOCK:
      if (shift_state() & shift_bits::CTRL) {
        if (is_make) {
          clear_buffer();
          vectors_.raise(vec::CTRL_BREAK);
          // Stored after the interrupt, so the word is there even if the interrupt's handler
          // empties the buffer.
          store(NULL_KEY);
        }
        return;
      }
      if (!extended) toggle(shift_bits::SCROLL_LOCK, HELD_SCROLL, is_make);
      return;
    default:
      break;
  }

  if (key >= SCAN_CODE_TABLE.size()) return;
  const ScanCodeRow& entry = SCAN_CODE_TABLE[key];
  uint8_t state = shift_state();
  bool shifted = (state & (shift_bits::LEFT_SHIFT | shift_bits::RIGHT_SHIFT)) != 0;

  // The keypad key is Insert only when Shift and Num Lock are both on or both off; otherwise it
  // types a digit and must not flip the Insert state. The grey key is always Insert.
  if (key == make::INSERT && (extended || !(shifted ^ ((state & shift_bits::NUM_LOCK) != 0)))) {
    if (!is_make) {
      held_locks_ &= ~HELD_INSERT;
      return;
    }
    if (!(held_locks_ & HELD_INSERT)) {
      held_locks_ |= HELD_INSERT;
      bda_.set_byte(bda::SHIFT_STATE, shift_state() ^ shift_bits::INSERT);
    }
  }
  if (!is_make) return;

  uint16_t word = 0;
  // Alt wins over Ctrl, and Ctrl over Shift.
  if (state & shift_bits::ALT) {
    word = entry.words.alt;
  } else if (state & shift_bits::CTRL) {
    word = entry.words.ctrl;
  } else {
    bool use_shift = shifted;
    // Caps Lock reverses Shift for letters, so both together give the normal word again.
    if (entry.type == KeyClass::Letter && (state & shift_bits::CAPS_LOCK)) use_shift = !use_shift;
    if (entry.type == KeyClass::Keypad) {
      // Grey cursor keys ignore Num Lock and Shift; the keypad turns to digits.
      use_shift = !extended && (shifted != ((state & shift_bits::NUM_LOCK) != 0));
    }
    word = use_shift ? entry.words.shift : entry.words.normal;
  }
  // Keypad Enter stores the word of the main Enter key.
  if (extended && key == make::ENTER) word = SCAN_CODE_TABLE[make::ENTER].words.normal;
  if (extended && key == 0x35) word = 0x352F;  // keypad /
  // A 0 from the table means that this combination yields no key.
  if (word != 0) store(word);
}

}  // namespace pc
