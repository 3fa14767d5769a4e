#include "adapter/render_fingerprint.h"

#include <cstdint>

#include "pc/files/host_file.h"

namespace adapter {

std::string stable_hash(std::string_view text) {
  uint64_t hash = 14695981039346656037ULL;
  for (char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string key(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) key[static_cast<size_t>(i)] = DIGITS[hash & 15];
  return key;
}

std::string render_fingerprint(const std::string& scene, std::string_view ini_text,
                               const std::vector<std::string>& options) {
  std::string bytes, error;
  if (!pc::read_host_file(scene, bytes, error)) bytes.clear();
  // Each part with its length first, so that no two different sets of parts run together
  // into the same text.
  std::string text;
  auto add = [&text](std::string_view part) {
    text += std::to_string(part.size()) + ":";
    text += part;
  };
  add(bytes);
  add(ini_text);
  for (const std::string& option : options) add(option);
  return stable_hash(text);
}

}  // namespace adapter
