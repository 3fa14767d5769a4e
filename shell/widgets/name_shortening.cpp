#include "shell/widgets/name_shortening.h"

#include <algorithm>
#include <unordered_map>

namespace lmd {

namespace {

// An extension of up to this many characters, its dot included, is always kept whole.
constexpr size_t EXTENSION_MAX = 8;

size_t extension_length(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  size_t length = name.size() - dot;
  return length <= EXTENSION_MAX ? length : 0;
}

// Tail lengths to try for `name` in `room`, the most even split first, then alternately
// one shorter and one longer; each leaves a head of one character at least.
std::vector<size_t> tail_lengths(std::string_view name, size_t room) {
  const size_t kept = room - 1;  // head and tail; one place is the mark's
  const size_t shortest = std::max<size_t>(1, std::min(extension_length(name), kept - 1));
  const size_t longest = kept - 1;
  const size_t even = (kept + 1) / 2;
  std::vector<size_t> order;
  for (size_t step = 0; step <= kept; ++step) {
    for (int side : {-1, 1}) {
      if (step == 0 && side > 0) continue;
      const long tail = static_cast<long>(even) + side * static_cast<long>(step);
      if (tail >= static_cast<long>(shortest) && tail <= static_cast<long>(longest))
        order.push_back(static_cast<size_t>(tail));
    }
  }
  return order;
}

std::string split(std::string_view name, size_t room, size_t tail) {
  const size_t head = room - 1 - tail;
  std::string shown(name.substr(0, head));
  shown += NAME_MARK;
  shown.append(name.substr(name.size() - tail));
  return shown;
}

// What identifies a name cut at `tail`: its head and tail, apart.
std::string split_key(std::string_view name, size_t room, size_t tail) {
  const size_t head = room - 1 - tail;
  std::string key(name.substr(0, head));
  key += '\0';
  key.append(name.substr(name.size() - tail));
  return key;
}

// Only for a room above 0.
bool fits(std::string_view name, int room) { return name.size() <= static_cast<size_t>(room); }

}  // namespace

std::string shorten_name(std::string_view name, int room) {
  if (room <= 0) return {};
  if (fits(name, room)) return std::string(name);
  const auto r = static_cast<size_t>(room);
  if (r <= 2) return std::string(name.substr(0, r));
  return split(name, r, tail_lengths(name, r).front());
}

bool longer_than_dos_name(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() > 8;
  const std::string_view extension = name.substr(dot + 1);
  return dot > 8 || extension.size() > 3 || extension.find('.') != std::string_view::npos;
}

bool holds_long_name(std::string_view path) {
  // The drive ("C:") and the root's backslash come first; each directory follows a backslash.
  size_t start = path.find('\\');
  while (start != std::string_view::npos) {
    const size_t end = path.find('\\', start + 1);
    const std::string_view name = path.substr(
        start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
    if (longer_than_dos_name(name)) return true;
    start = end;
  }
  return false;
}

std::string shorten_path(std::string_view path, int room) {
  if (room <= 0) return {};
  if (fits(path, room)) return std::string(path);
  std::string shown(1, NAME_MARK);
  shown.append(path.substr(path.size() - static_cast<size_t>(room - 1)));
  return shown;
}

std::vector<std::string> shorten_names(const std::vector<std::string>& names, int room) {
  std::vector<std::string> shown;
  shown.reserve(names.size());
  if (room <= 2) {
    for (const std::string& name : names) shown.push_back(shorten_name(name, room));
    return shown;
  }
  const auto r = static_cast<size_t>(room);
  // For each tail length, how many long names share each head and tail.
  std::unordered_map<size_t, std::unordered_map<std::string, int>> counts;
  auto count_of = [&](size_t tail, const std::string& key) -> int {
    auto [found, made] = counts.try_emplace(tail);
    if (made)
      for (const std::string& name : names)
        if (!fits(name, room)) ++found->second[split_key(name, r, tail)];
    return found->second[key];
  };
  for (const std::string& name : names) {
    if (fits(name, room)) {
      shown.push_back(name);
      continue;
    }
    const std::vector<size_t> order = tail_lengths(name, r);
    size_t chosen = order.front();
    for (size_t tail : order) {
      if (count_of(tail, split_key(name, r, tail)) == 1) {
        chosen = tail;
        break;
      }
    }
    shown.push_back(split(name, r, chosen));
  }
  return shown;
}

}  // namespace lmd
