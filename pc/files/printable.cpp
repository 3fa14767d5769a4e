/*
 * Turns arbitrary bytes into printable ASCII.
 */
#include "pc/files/printable.h"

namespace pc {

std::string printable(std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    // Where char is signed, byte 0xE9 would be negative and index HEX before its start.
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte <= 126) {
      shown += c;
    } else {
      shown += "\\x";
      shown += HEX[byte >> 4];
      shown += HEX[byte & 0x0F];
    }
  }
  return shown;
}

}  // namespace pc
