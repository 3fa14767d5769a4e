/*
 * Reads a comma-separated host list into logins and slot counts, and derives the slot total and
 * short host names.
 */
#include "adapter/render_hosts.h"

#include <charconv>

namespace adapter {

namespace {

std::string_view trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

}  // namespace

std::vector<RenderHost> parse_render_hosts(std::string_view list) {
  std::vector<RenderHost> hosts;
  size_t at = 0;
  // After the last entry `at` is one past the size, which ends the loop; a trailing comma gives
  // one more, empty entry that is skipped.
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = trimmed(list.substr(at, end - at));
    at = end + 1;
    if (entry.empty()) continue;
    RenderHost host;
    size_t digits = 0;
    while (digits < entry.size() && entry[digits] >= '0' && entry[digits] <= '9') ++digits;
    // At most five digits, so the number fits an int: 8/render1 gives 8 slots and the login
    // render1, while a longer number stays part of the login.
    if (digits > 0 && digits < 6 && digits < entry.size() && entry[digits] == '/') {
      std::from_chars(entry.data(), entry.data() + digits, host.slots);
      entry.remove_prefix(digits + 1);
    }
    host.login = std::string(trimmed(entry));
    if (!host.login.empty()) hosts.push_back(host);
  }
  return hosts;
}

int total_slots(const std::vector<RenderHost>& hosts) {
  int slots = 0;
  // The list 8/render1,8/render2,: gives 8 + 8 + 1 = 17.
  for (const RenderHost& host : hosts) slots += host.slots > 0 ? host.slots : 1;
  return slots;
}

std::string host_label(std::string_view login) {
  if (login == ":") return "local";
  size_t space = login.find_last_of(" \t");
  return std::string(space == std::string_view::npos ? login : login.substr(space + 1));
}

}  // namespace adapter
