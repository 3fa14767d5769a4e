#include "setup/start_batch.h"

#include <cerrno>
#include <cstring>

#include "pc/files/host_file_writer.h"

namespace setup {

namespace {

namespace fs = std::filesystem;

// DOS names are one name in any case.
bool same_dos_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

fs::path batch_path(const fs::path& directory) {
  std::error_code ignored;
  if (fs::exists(fs::symlink_status(directory / START_BATCH_NAME, ignored)))
    return directory / START_BATCH_NAME;
  for (fs::directory_iterator it(directory, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    std::string name = it->path().filename().string();
    if (same_dos_name(name, START_BATCH_NAME)) return directory / name;
  }
  return directory / START_BATCH_NAME;
}

}  // namespace

std::string start_batch_text(const SetupAnswers& answers) {
  std::string text;
  text += "@echo off\r\n:LUMIDESK\r\n";
  text += answers.shell_drive;
  text += "\r\ncd \\\r\ncd ";
  text += answers.shell_path;
  text += "\r\nlmd.exe\r\n";
  text += "if errorlevel 0 if not errorlevel 1 goto EXIT\r\n";
  text += answers.povray_drive;
  text += "\\";
  text += answers.povray_path;
  text += "\\povray lmd.cfg\r\n";
  text += "goto LUMIDESK\r\n";
  text += ":EXIT";
  return text;
}

bool write_start_batch(const fs::path& directory, std::string_view text, std::string& error) {
  fs::path target = batch_path(directory);
  // A read-only start.bat cannot be written, as under DOS; replacing it through the
  // directory would pass over that.
  int failure = pc::replace_host_file(target.string(), text);
  if (failure == 0) return true;
  // The directory is where setup was started; its host name is not repeated, so that no
  // control code in it reaches the terminal.
  error = "cannot write " + target.filename().string() + ": " +
          (failure == EACCES && pc::read_only_host_file(target.string()) ? "it is read-only"
                                                                         : std::strerror(failure));
  return false;
}

}  // namespace setup
