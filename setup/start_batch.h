#pragma once
// The start batch: the DOS batch file that runs the shell in a loop and POV-Ray between
// its runs.
#include <filesystem>
#include <string>
#include <string_view>

namespace setup {

inline constexpr size_t DRIVE_CAPACITY = 4;   // at most 3 characters
inline constexpr size_t PATH_CAPACITY = 256;  // at most 255 characters

// The four answers, NUL-terminated, as typed.
struct SetupAnswers {
  char shell_drive[DRIVE_CAPACITY] = "";
  char shell_path[PATH_CAPACITY] = "";
  char povray_drive[DRIVE_CAPACITY] = "";
  char povray_path[PATH_CAPACITY] = "";
};

inline constexpr const char* START_BATCH_NAME = "start.bat";

// The bytes of the batch for `answers`: DOS text, every line ended by CR LF except the
// last, ":EXIT". The answers are copied as plain text.
std::string start_batch_text(const SetupAnswers& answers);

// Writes `text` as the start batch in `directory`: replaces a file whose name is
// "start.bat" in any case, else creates "start.bat", as pc::replace_host_file does: a
// failure leaves an earlier batch as it was, a link is replaced, and in a directory that
// takes no new file a writable batch is written over. A read-only batch is not replaced.
// On failure returns false with a reason.
bool write_start_batch(const std::filesystem::path& directory, std::string_view text,
                       std::string& error);

}  // namespace setup
