#pragma once
// DOS path text: an optional "X:" drive, "\" for the root, components separated by
// backslashes (DOS takes forward slashes as well, and so do we).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

inline constexpr int DRIVE_COUNT = 26;            // A: to Z:
inline constexpr int MIN_LAST_DRIVE = 5;          // DOS's LASTDRIVE default: E:
inline constexpr size_t DOS_DIR_MAX = 64;         // characters of a directory after "X:\"
inline constexpr size_t DOS_PATH_TEXT_MAX = 127;  // a path is an ASCIIZ string of 128 bytes

struct DosPathText {
  int drive = -1;                       // 0 = A:; -1: the current drive
  bool absolute = false;                // starts at the drive's root
  std::vector<std::string_view> parts;  // as written, "." and ".." kept, empty parts dropped
  bool trailing_separator = false;      // the text ends in a separator after a part
};

// False for empty text, text longer than DOS takes, a control character, or a drive
// prefix that is no letter.
// The parts point into `text`.
bool parse_dos_path(std::string_view text, DosPathText& path);

// "DIR\SUB"; its length is what DOS counts after "X:\".
std::string join_dos_components(const std::vector<std::string>& components);

// "C:\" for the root, else "C:\DIR\SUB".
std::string dos_full_path(int drive, const std::vector<std::string>& components);

// A host name that a DOS path can spell: not empty, no separator, no control character.
bool dos_spellable(std::string_view name);

// Byte comparison with ASCII letters folded, as DOS compares names.
bool dos_names_equal(std::string_view a, std::string_view b);
char dos_fold(char c);

}  // namespace pc
