/*
 * Works out from the switches how many pixels will be rendered, turns that into the least memory
 * needed and compares it with the limits in the order given; the first that is too small makes the
 * refusal. Products and sums stop at UINT64_MAX instead of wrapping, so a huge picture cannot pass
 * as a small one.
 */
#include "adapter/picture_memory.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "adapter/povray_switch.h"

namespace adapter {

namespace {

// The whole text must be the number: from_chars stops at the first other character, so "640x" is
// turned down by the test on `end`.
std::optional<uint64_t> whole_number(std::string_view text) {
  uint64_t value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// from_chars also reads "inf" and "nan", which would upset the comparisons in place(), hence the
// isfinite test.
std::optional<double> decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The switches that give the picture's size and the part of it rendered, the last of each.
struct Area {
  uint64_t width = 320, height = 240;  // 3.7's own default size
  // Kept as text, because a fraction needs the final size, which a later +w or +h may still
  // change, and the dot in it decides how it is read.
  std::string first_row, last_row, first_column, last_column;
};

Area area_of(const std::vector<std::string>& arguments) {
  Area area;
  for (const std::string& word : arguments) {
    const PovraySwitch parsed = parse_switch(word);
    const char letter = parsed.letter();
    const std::string_view rest = parsed.value;
    if (rest.empty()) continue;
    if (letter == 'w' || letter == 'h') {
      if (std::optional<uint64_t> value = whole_number(rest))
        (letter == 'w' ? area.width : area.height) = *value;
    } else if ((letter == 's' || letter == 'e') && rest.size() >= 2) {
      const char which = lower_ascii(rest[0]);
      const std::string value(rest.substr(1));
      if (which == 'r') (letter == 's' ? area.first_row : area.last_row) = value;
      if (which == 'c') (letter == 's' ? area.first_column : area.last_column) = value;
    }
  }
  return area;
}

// Where a start or end switch falls in 1..size: a fraction of the size when it is a decimal
// from 0 to 1, else the row or column itself.
uint64_t place(const std::string& text, uint64_t size, uint64_t unset) {
  std::optional<double> value = decimal(text);
  if (!value || *value < 0) return unset;
  // Of 240 rows, 0.5 is row 120 and 1.0 is row 240, but 1 without a dot is row 1.
  double at = *value <= 1.0 && text.find('.') != std::string::npos ? *value * double(size) : *value;
  if (at < 1) return 1;
  // Held to the size before the cast, since converting a double too large for uint64_t is
  // undefined.
  return at > double(size) ? size : static_cast<uint64_t>(at);
}

uint64_t span(const std::string& first, const std::string& last, uint64_t size) {
  const uint64_t from = place(first, size, 1), to = place(last, size, size);
  // Both ends count: rows 0.5 to 1.0 of 240 are 120 to 240, which makes 121. An end before the
  // start gives no pixels.
  return to >= from ? to - from + 1 : 0;
}

// a * b, at most UINT64_MAX.
uint64_t product(uint64_t a, uint64_t b) {
  // Dividing tests for overflow without causing it; the zero check keeps the division valid.
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}

}  // namespace

// For 1,000,000 pixels this gives 16,000,000 + 31,457,280 = 47,457,280 bytes resident; address
// space adds another 356,515,840.
uint64_t povray_least_bytes(uint64_t pixels, MemoryKind kind) {
  uint64_t bytes = product(pixels, POVRAY_BYTES_PER_PIXEL);
  uint64_t base = POVRAY_BASE_BYTES;
  if (kind == MemoryKind::address_space) base += POVRAY_ADDRESS_SPACE_BYTES;
  return bytes > UINT64_MAX - base ? UINT64_MAX : bytes + base;
}

std::string memory_refusal(const std::vector<std::string>& arguments,
                           const std::vector<MemoryLimit>& limits) {
  const Area area = area_of(arguments);
  const uint64_t pixels = product(span(area.first_column, area.last_column, area.width),
                                  span(area.first_row, area.last_row, area.height));
  for (const MemoryLimit& limit : limits) {
    // Computed anew for each limit, as its kind decides the base. A need equal to the limit still
    // fits.
    const uint64_t needed = povray_least_bytes(pixels, limit.kind);
    if (needed <= limit.bytes) continue;
    return "too big for the memory: " + std::to_string(area.width) + "x" +
           std::to_string(area.height) + " needs at least " + memory_text(needed) + ", and " +
           memory_text(limit.bytes) + " is available (" + limit.name + "); choose a smaller size";
  }
  return {};
}

}  // namespace adapter
