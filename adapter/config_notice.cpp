/*
 * Filters a byte stream by holding its start until the first line can be judged, then dropping
 * that line or releasing it. After the decision bytes pass unchanged. finish must follow the last
 * feed, or a held partial line is lost.
 */
#include "adapter/config_notice.h"

#include <algorithm>

namespace adapter {

namespace {

constexpr std::string_view NOTICE = "povray: cannot open the user configuration file ";
constexpr std::string_view MISSING = "/.povray/3.7/povray.conf: No such file or directory";
constexpr size_t MOST_HELD = 4096;

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string ConfigNotice::feed(std::string_view bytes) {
  if (decided_) return std::string(bytes);
  held_ += bytes;
  // Compares just what has arrived: with "povr" held, four characters are checked, so a different
  // start is released at once.
  size_t compared = std::min(held_.size(), NOTICE.size());
  size_t end = held_.find('\n');
  if (held_.compare(0, compared, NOTICE, 0, compared) != 0 || held_.size() > MOST_HELD) {
    decided_ = true;
  } else if (end != std::string::npos) {
    decided_ = true;
    std::string_view line = std::string_view(held_).substr(0, end);
    if (ends_with(line, "\r")) line.remove_suffix(1);
    if (ends_with(line, MISSING)) held_.erase(0, end + 1);
  } else {
    return {};
  }
  std::string passed;
  passed.swap(held_);
  return passed;
}

std::string ConfigNotice::finish() {
  decided_ = true;
  std::string passed;
  passed.swap(held_);
  return passed;
}

}  // namespace adapter
