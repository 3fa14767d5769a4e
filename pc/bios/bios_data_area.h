#pragma once
// The BIOS data area at segment 0040h: the bytes the BIOS keeps and programs read.
#include <array>
#include <cstdint>
#include <cstring>

namespace pc {

namespace bda {
inline constexpr uint16_t SEGMENT = 0x40;
inline constexpr uint16_t EQUIPMENT_WORD = 0x10;
inline constexpr uint16_t SHIFT_STATE = 0x17;
inline constexpr uint16_t KEY_BUFFER_HEAD = 0x1A;
inline constexpr uint16_t KEY_BUFFER_TAIL = 0x1C;
inline constexpr uint16_t KEY_BUFFER_START = 0x1E;
inline constexpr uint16_t KEY_BUFFER_END = 0x3E;  // one past the last word: 16 words
inline constexpr uint16_t TICK_COUNT = 0x6C;
inline constexpr uint16_t MIDNIGHT_FLAG = 0x70;
}  // namespace bda

// Shift-state bits at 0040:0017.
namespace shift_bits {
inline constexpr uint8_t RIGHT_SHIFT = 0x01;
inline constexpr uint8_t LEFT_SHIFT = 0x02;
inline constexpr uint8_t CTRL = 0x04;
inline constexpr uint8_t ALT = 0x08;
inline constexpr uint8_t SCROLL_LOCK = 0x10;
inline constexpr uint8_t NUM_LOCK = 0x20;
inline constexpr uint8_t CAPS_LOCK = 0x40;
inline constexpr uint8_t INSERT = 0x80;
}  // namespace shift_bits

class BiosDataArea {
 public:
  uint8_t byte(uint16_t offset) const { return bytes_[offset & 0xFF]; }
  void set_byte(uint16_t offset, uint8_t value) { bytes_[offset & 0xFF] = value; }

  // Words and double words may stand at any offset; one that would run past the end of the
  // area reads as 0 and is not written.
  uint16_t word(uint16_t offset) const {
    uint16_t value = 0;
    if (offset <= 0xFE) std::memcpy(&value, &bytes_[offset], 2);
    return value;
  }
  void set_word(uint16_t offset, uint16_t value) {
    if (offset <= 0xFE) std::memcpy(&bytes_[offset], &value, 2);
  }

  uint32_t dword(uint16_t offset) const {
    uint32_t value = 0;
    if (offset <= 0xFC) std::memcpy(&value, &bytes_[offset], 4);
    return value;
  }
  void set_dword(uint16_t offset, uint32_t value) {
    if (offset <= 0xFC) std::memcpy(&bytes_[offset], &value, 4);
  }

 private:
  std::array<uint8_t, 256> bytes_{};
};

}  // namespace pc
