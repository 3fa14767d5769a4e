#pragma once
// Files of the adapter in the user's cache, $XDG_CACHE_HOME/lumidesk (else ~/.cache/lumidesk):
// what renders cost, which settings an animation's frames were rendered with. Such a file is
// read only when it is a regular file of this user's own in a directory of their own, not a
// link, and not larger than its kind ever is; it is written whole, the directory made 0700
// where it is missing. No cache (no home, a read-only one) is never an error: nothing is read
// or kept.
#include <string>
#include <string_view>

namespace adapter {

// The path of the cache file `name`, from XDG_CACHE_HOME or HOME (each only when it is a full
// path); empty when there is none.
std::string user_cache_path(std::string_view name);

// The bytes of the cache file at `path`; empty when it is missing, larger than `most_bytes`
// or not to be trusted.
std::string read_user_cache(const std::string& path, size_t most_bytes);

// Writes `text` as the whole file; false when it cannot.
bool write_user_cache(const std::string& path, std::string_view text);

}  // namespace adapter
