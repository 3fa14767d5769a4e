/*
 * Copies the process's environment into an owned list that find_variable searches;
 * environment_value bypasses the list and asks getenv.
 */
#include "pc/files/environment.h"

#include <cstdlib>

extern char** environ;

namespace pc {

Environment process_environment() {
  Environment env;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    // Only the first "=" splits: "A=b=c" gives "A" and "b=c".
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    env.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return env;
}

const std::string* find_variable(const Environment& env, std::string_view name) {
  // The first duplicate wins; the pointer lives only as long as `env`'s entry.
  for (const auto& [key, value] : env)
    if (key == name) return &value;
  return nullptr;
}

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace pc
