#pragma once
// The DOS environment of a batch run: variables set with SET and read as %NAME%, names
// compared with letters folded. It starts with the host's variables except PATH: the
// host's PATH names host directories, DOS's PATH names DOS ones (it starts empty). The
// programs the runner starts get these variables, with the host's PATH in place of DOS's.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runner {

class DosEnvironment {
 public:
  DosEnvironment() = default;
  // `host` as environ gives it ("NAME=value" entries).
  static DosEnvironment from_host(char** host);

  std::optional<std::string> get(std::string_view name) const;
  // SET NAME=value: the name upper-cased as DOS stores it; an empty value removes it.
  void set(std::string_view name, std::string_view value);
  // In the order they were set, as SET lists them.
  const std::vector<std::pair<std::string, std::string>>& variables() const { return variables_; }

  // "NAME=value" entries for a host program: these variables without DOS's PATH, the host's
  // PATH, then `extra` (which replace any of the same name).
  std::vector<std::string> for_host_program(
      const std::vector<std::pair<std::string, std::string>>& extra) const;

 private:
  std::vector<std::pair<std::string, std::string>> variables_;
  std::optional<std::string> host_path_;
};

}  // namespace runner
