/*
 * Reads the user's host list into RenderHost entries and refuses the whole list at the first bad
 * one. Each entry is trimmed, its slot count is taken off the front, and the rest is either ":" or
 * a login split into user, name and port. Both names must pass the same strict character check.
 */
#include "adapter/spread/render_hosts.h"

#include <charconv>

namespace adapter {

namespace {

std::string_view trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

bool number(std::string_view text, int least, int most, int& value) {
  // Five characters hold the largest bound in use, 65535, and keep the value far from overflow.
  // The whole text must be the number, so "22x" is refused.
  if (text.empty() || text.size() > 5) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && value >= least &&
         value <= most;
}

bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// A user or host name ssh takes as it is, which no shell reads otherwise and which ssh
// never takes for an option (no leading '-').
bool plain_name(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.front() == '.') return false;
  for (char c : name)
    if (!name_char(c)) return false;
  return true;
}

// "[user@]host[:port]".
bool parse_login(std::string_view entry, RenderHost& host) {
  std::string_view user;
  // Splits at the first '@'; a second one stays in the host part, where plain_name refuses it.
  if (size_t at = entry.find('@'); at != std::string_view::npos) {
    user = entry.substr(0, at);
    entry.remove_prefix(at + 1);
    if (!plain_name(user)) return false;
  }
  std::string_view name = entry, port;
  if (size_t colon = entry.find(':'); colon != std::string_view::npos) {
    name = entry.substr(0, colon);
    port = entry.substr(colon + 1);
    // Refused here because an empty port further down means that none was given.
    if (port.empty()) return false;
  }
  if (!plain_name(name)) return false;
  if (!port.empty() && !number(port, 1, 65535, host.port)) return false;
  host.login = std::string(user.empty() ? "" : std::string(user) + "@") + std::string(name);
  return true;
}

}  // namespace

bool parse_render_hosts(std::string_view list, std::vector<RenderHost>& hosts, std::string& error) {
  hosts.clear();
  size_t at = 0;
  // Ends when `at` passes the size: for "a," the second turn sees an empty entry at 2, skips it
  // and leaves with 3.
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view entry = trimmed(list.substr(at, end - at));
    at = end + 1;
    if (entry.empty()) continue;
    RenderHost host;
    std::string_view login = entry;
    bool slots_ok = true;
    // "8/me@render2:2222" gives 8 slots and leaves "me@render2:2222" for parse_login.
    if (size_t slash = entry.find('/'); slash != std::string_view::npos) {
      slots_ok = number(entry.substr(0, slash), 1, 999, host.slots);
      login = entry.substr(slash + 1);
    }
    if (login == ":" && slots_ok) {
      host.login = ":";
    } else if (!slots_ok || !parse_login(login, host)) {
      error = "LMD_RENDER_HOSTS: '" + std::string(entry) +
              "' is not a host; each entry is [N/][user@]host[:port] or ':', N from 1 to 999 "
              "(ssh options go into an ssh config Host entry)";
      // `hosts` still holds the entries before the bad one, so it is of use only after true.
      return false;
    }
    hosts.push_back(host);
  }
  if (hosts.empty()) {
    error = "LMD_RENDER_HOSTS names no host";
    return false;
  }
  return true;
}

int total_slots(const std::vector<RenderHost>& hosts) {
  int slots = 0;
  for (const RenderHost& host : hosts) slots += host.slots > 0 ? host.slots : 1;
  return slots;
}

std::string host_label(std::string_view login) {
  if (login == ":") return "local";
  size_t space = login.find_last_of(" \t");
  return std::string(space == std::string_view::npos ? login : login.substr(space + 1));
}

}  // namespace adapter
