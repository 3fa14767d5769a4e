#pragma once
// The process's environment as name and value pairs, and the look-up of one name. The
// machine and the DOS layer read their settings from such a list, so that tests can hand
// them one of their own.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

using Environment = std::vector<std::pair<std::string, std::string>>;

Environment process_environment();

// The value of `name`, or null when it is not set.
const std::string* find_variable(const Environment& env, std::string_view name);

// The value of `name` in this process's own environment; empty when it is not set.
std::string environment_value(const char* name);

}  // namespace pc
