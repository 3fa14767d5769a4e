#include "adapter/spread/staging_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace adapter {

namespace fs = std::filesystem;

TempDirectory::TempDirectory(fs::path base) {
  std::error_code error;
  if (base.empty()) {
    const char* tmpdir = std::getenv("TMPDIR");
    base = tmpdir && *tmpdir ? tmpdir : "/tmp";
  }
  // Absolute: GNU parallel runs in it and is given paths in it.
  base_ = fs::absolute(base, error);
  if (error) {
    why_ = error.message();
    return;
  }
  // mkdtemp replaces the six X in place, so the pattern then holds the real name. On failure path_
  // stays empty, which callers can test and the destructor relies on.
  std::string pattern = (base_ / "lmd-spread-XXXXXX").string();
  if (mkdtemp(pattern.data()))
    path_ = pattern;
  else
    why_ = std::strerror(errno);
}

TempDirectory::~TempDirectory() {
  std::error_code error;
  if (!path_.empty()) fs::remove_all(path_, error);
}

void remove_stale_staging(const fs::path& base) { remove_stale_directories(base, "lmd-spread-"); }

bool link_staged_files(const Staging& staging, const std::vector<StagedFile>& files) {
  std::error_code error;
  const fs::path jobs = staging.jobs_here();
  fs::create_directories(jobs, error);
  for (const StagedFile& file : files) {
    if (error) break;
    const fs::path link = jobs / file.name;
    // A name may have directories of its own: "maps/wood.png" needs maps made before the link.
    fs::create_directories(link.parent_path(), error);
    // A name listed twice fails here, as the link already exists, and the whole call returns
    // false.
    if (!error) fs::create_symlink(fs::path(file.base) / file.name, link, error);
  }
  return !error;
}

std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  // A quote cannot stand inside single quotes, so it closes them, adds an escaped one and reopens:
  // it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool write_dying_povray(const fs::path& directory, const std::string& setpriv,
                        const std::string& povray) {
  if (directory.string().find(':') != std::string::npos) return false;
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return false;
  const fs::path script = directory / "povray";
  {
    // The block closes the file before it is made executable; Linux refuses to run a file still
    // open for writing.
    std::ofstream out(script, std::ios::binary);
    // exec leaves no shell in between, so the parent whose death kills POV-Ray is the process that
    // started the script.
    out << "#!/bin/sh\nexec " << shell_quoted(setpriv) << " --pdeathsig KILL -- "
        << shell_quoted(povray) << " \"$@\"\n";
    if (!out.flush()) return false;
  }
  fs::permissions(script, fs::perms::owner_all, error);
  return !error;
}

// Jobs here run `povray` from the PATH: the POV-Ray this adapter found comes first, through
// a stand-in that gives it a parent-death signal. A job's shell execs it, so GNU parallel
// is its parent: a strip here never outlives GNU parallel, nor GNU parallel the adapter.
void set_job_environment(const Staging& staging, const std::string& povray_path,
                         const std::string& search_path, const std::string& setpriv) {
  fs::path povray(povray_path);
  std::string path = search_path;
  if (povray.filename() == "povray") path = povray.parent_path().string() + ":" + path;
  if (!setpriv.empty() && write_dying_povray(staging.here / "bin", setpriv, povray_path))
    path = (staging.here / "bin").string() + ":" + path;
  setenv("PATH", path.c_str(), 1);
  // A job that finds this adapter as its povray renders plainly instead of spreading again.
  unsetenv("LMD_RENDER_HOSTS");
  // GNU parallel quotes each job's switches for the shell it runs the job with: else the
  // nearest shell among our parents here and the login's $SHELL there, which may read the
  // quotes otherwise (fish, rc).
  setenv("PARALLEL_SHELL", "/bin/sh", 1);
}

}  // namespace adapter
