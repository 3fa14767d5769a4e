/*
 * Reads a regular host file whole into a string, piece by piece, and gives a short reason when it
 * fails.
 */
#include "pc/host_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace pc {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool read_host_file(const std::string& path, std::string& text, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // Checked before fopen, which would wait on a FIFO until a writer came.
  if (!S_ISREG(info.st_mode)) {
    error = "not a file";
    return false;
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  text.clear();
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  // fread returns 0 both at the end and on an error; after an error text may hold part of the
  // file.
  if (std::ferror(file.get())) {
    error = "cannot read it";
    return false;
  }
  return true;
}

}  // namespace pc
