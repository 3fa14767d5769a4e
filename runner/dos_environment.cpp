/*
 * Keeps the batch's variables in a list and the host's PATH apart from it. from_host fills both,
 * get and set work on the list alone, and for_host_program joins them into the entries for a new
 * program.
 */
#include "runner/dos_environment.h"

#include "pc/dos/dos_path.h"

namespace runner {

namespace {

std::string upper(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = pc::dos_fold(c);
  return result;
}

}  // namespace

DosEnvironment DosEnvironment::from_host(char** host) {
  DosEnvironment env;
  for (char** entry = host; entry && *entry; ++entry) {
    std::string_view text(*entry);
    size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    std::string_view name = text.substr(0, equals);
    std::string_view value = text.substr(equals + 1);
    if (name == "PATH") {
      env.host_path_ = std::string(value);
      continue;
    }
    // The host tells Path from PATH, DOS does not: other spellings of PATH are dropped, and of Foo
    // and FOO the first one stays.
    if (pc::dos_names_equal(name, "PATH") || env.get(name)) continue;
    env.variables_.emplace_back(std::string(name), std::string(value));
  }
  return env;
}

std::optional<std::string> DosEnvironment::get(std::string_view name) const {
  for (const auto& [key, value] : variables_)
    if (pc::dos_names_equal(key, name)) return value;
  return std::nullopt;
}

void DosEnvironment::set(std::string_view name, std::string_view value) {
  // Erasing before adding moves a changed variable to the end of the list. `value` must not view a
  // string held in the list, as the erase comes before the copy.
  std::erase_if(variables_,
                [&](const auto& entry) { return pc::dos_names_equal(entry.first, name); });
  if (!value.empty()) variables_.emplace_back(upper(name), std::string(value));
}

std::vector<std::string> DosEnvironment::for_host_program(
    const std::vector<std::pair<std::string, std::string>>& extra) const {
  auto replaced = [&](std::string_view name) {
    // Compared exactly, without folding: an extra TEMP does not replace a variable the host
    // spelled temp.
    for (const auto& entry : extra)
      if (entry.first == name) return true;
    return false;
  };
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables_)
    if (!pc::dos_names_equal(name, "PATH") && !replaced(name))
      entries.push_back(name + "=" + value);
  if (host_path_ && !replaced("PATH")) entries.push_back("PATH=" + *host_path_);
  for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace runner
