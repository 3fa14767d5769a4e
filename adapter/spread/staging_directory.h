#pragma once
// Where a spread render keeps its files here, and the one view of the scene every strip
// works in. The staging directory (under TMPDIR) holds GNU parallel's job tables, logs and
// the strips' output; inside it the job directory, named as the staging directory itself,
// holds links to the scene's files under the names the scene uses. Jobs here run in it;
// on another host the same name in the login's home is made and filled once a render, so a
// strip anywhere finds the scene's own includes in its working directory, before POV-Ray's
// library paths.
#include <filesystem>
#include <string>
#include <vector>

#include "adapter/stale_directories.h"

namespace adapter {

// A directory of our own, removed with its contents.
class TempDirectory {
 public:
  // Under TMPDIR (or /tmp) when `base` is empty.
  explicit TempDirectory(std::filesystem::path base = {});
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& base() const { return base_; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path base_;
  std::filesystem::path path_;
  std::string why_;
};

// A killed render leaves its staging directory behind, here and on the hosts. The next
// render removes only ours, by name (lmd-spread- and six letters or digits), and only those
// untouched for this long, so that no render still running loses its own.
constexpr int STALE_STAGING_MINUTES = STALE_DIRECTORY_MINUTES;

// The stale staging directories of this user in `base` (TMPDIR), removed.
void remove_stale_staging(const std::filesystem::path& base);

// A file every strip reads: `base`/`name`, found by the strips as `name` in their working
// directory.
struct StagedFile {
  std::string base;
  std::string name;
  // As rsync's --relative takes it: "BASE/./NAME", sent as NAME.
  std::string relative_source() const { return base + "/./" + name; }
};

struct Staging {
  std::filesystem::path here;  // the staging directory, absolute
  std::string job_dir;         // its name: the jobs' working directory, here inside `here`
  std::string parallel_program;
  std::vector<std::string> parallel_head;  // what runs GNU parallel: setpriv's words, if any
  std::filesystem::path jobs_here() const { return here / job_dir; }
};

// The job directory here, with a link for each of `files`. False when it cannot be made.
bool link_staged_files(const Staging& staging, const std::vector<StagedFile>& files);

// DIRECTORY/povray: POV-Ray under setpriv, killed when its parent dies. Not written where a
// ':' would split PATH.
bool write_dying_povray(const std::filesystem::path& directory, const std::string& setpriv,
                        const std::string& povray);

// Jobs here run `povray` from the PATH: the POV-Ray this adapter found comes first, through
// a stand-in that gives it a parent-death signal (`setpriv`, when there is one). Sets this
// process's PATH, PARALLEL_SHELL and LMD_RENDER_HOSTS for GNU parallel and its jobs.
void set_job_environment(const Staging& staging, const std::string& povray_path,
                         const std::string& search_path, const std::string& setpriv);

// Single quotes for /bin/sh.
std::string shell_quoted(const std::string& word);

}  // namespace adapter
