#pragma once
// A killed program leaves its temporary directories behind (a SIGKILL runs no destructor).
// The next run removes only the adapter's own: by name (the prefix and mkdtemp's six letters
// or digits), by owner (this user), and only those untouched for STALE_DIRECTORY_MINUTES, so
// that no render still running loses its own.
#include <filesystem>
#include <string_view>

namespace adapter {

constexpr int STALE_DIRECTORY_MINUTES = 360;

// Whether `name` is one mkdtemp made of `prefix` and XXXXXX.
bool temporary_name(std::string_view name, std::string_view prefix);

// The stale directories named of `prefix` of this user in `base` (TMPDIR), removed with what
// they hold.
void remove_stale_directories(const std::filesystem::path& base, std::string_view prefix);

}  // namespace adapter
