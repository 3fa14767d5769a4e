#include "setup/start_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// The mode a new file gets from the umask, or the mode of the file it replaces.
mode_t batch_mode(const fs::path& target) {
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    return existing.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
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
  std::string temporary = target.string() + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot create a file in " + fs::absolute(directory).lexically_normal().string() +
            ": " + std::strerror(errno);
    return false;
  }
  bool written = write_all(fd, text) && fchmod(fd, batch_mode(target)) == 0 && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && written) {
    written = false;
    saved = errno;
  }
  if (written && rename(temporary.c_str(), target.c_str()) == 0) return true;
  if (written) saved = errno;
  unlink(temporary.c_str());
  error = "cannot write " + target.filename().string() + ": " + std::strerror(saved);
  return false;
}

}  // namespace setup
