/*
 * Cuts DOS path text into a drive and parts and joins components back into text, with one set of
 * byte rules for letters, separators and comparison. No disk is looked at: "." and ".." stay among
 * the parts for the caller to resolve.
 */
#include "pc/dos/dos_path.h"

namespace pc {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

char dos_fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool dos_names_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (dos_fold(a[i]) != dos_fold(b[i])) return false;
  return true;
}

bool parse_dos_path(std::string_view text, DosPathText& path) {
  path = DosPathText{};
  if (text.empty() || text.size() > DOS_PATH_TEXT_MAX) return false;
  if (text.size() >= 2 && text[1] == ':') {
    if (!is_letter(text[0])) return false;
    path.drive = dos_fold(text[0]) - 'A';
    text.remove_prefix(2);
  }
  // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused as
  // control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  if (!text.empty() && is_separator(text.front())) path.absolute = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    // Separators in a row leave an empty run, which is dropped: "C:\A\\B\" gives drive 2,
    // absolute, parts A and B and a trailing separator.
    if (end > start) path.parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // A bare "\" has no parts, so it is absolute but has no trailing separator.
  path.trailing_separator = !path.parts.empty() && is_separator(text.back());
  return true;
}

std::string join_dos_components(const std::vector<std::string>& components) {
  std::string joined;
  for (const std::string& component : components) {
    if (!joined.empty()) joined += '\\';
    joined += component;
  }
  return joined;
}

std::string dos_full_path(int drive, const std::vector<std::string>& components) {
  std::string full{static_cast<char>('A' + drive), ':', '\\'};
  return full + join_dos_components(components);
}

bool dos_spellable(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    // A ':' would make the name read as a drive ("a:old" is drive A:).
    if (is_separator(c) || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace pc
