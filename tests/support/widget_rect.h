#pragma once
// A widget's absolute rectangle as one value, for tables of expected places.
#include <cstdint>
#include <ostream>

#include "shell/widgets/widget.h"

namespace lmd_test {

struct Rect {
  int16_t x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
}

inline Rect rect_of(const lmd::Widget& widget) {
  Rect r{};
  widget.get_rect(r.x1, r.y1, r.x2, r.y2);
  return r;
}

}  // namespace lmd_test
