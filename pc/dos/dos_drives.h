#pragma once
// DOS drives over host directories. Each drive letter stands for a host directory (its
// root, the top that no path gets above; a link leads only where a drive's directory
// holds its real place, here or on another drive); A: always exists as a floppy,
// and so does B:, which with one floppy drive is a second name of A:'s disk (DOS would
// ask to swap disks; we do not) and with two is a drive of its own. A drive whose
// directory is missing or unreadable holds no disk: every access raises critical error 2
// (drive not ready) through vector 24h, and the answer decides (see critical_error.h).
// Each drive keeps its own current directory as DOS components in the host's case.
//
// The batch runner and the POV-Ray adapter use this class on their own, with a vector
// table of their own and a session (dos_session.h), so that all agree on what C:\X is.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/critical_error.h"
#include "pc/dos/dos_error.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/dos_search.h"
#include "pc/dos/drive_config.h"
#include "pc/dos/host_dir.h"
#include "pc/dos/host_listing.h"
#include "pc/hardware/interrupt_vectors.h"

namespace pc {

// What a path must name.
enum class PathUse {
  Directory,  // an existing directory
  Entry,      // an existing file or directory
  File,       // an existing file
  NewOrFile,  // an existing file, or a new name (as given) in an existing directory
};

class DosDrives {
 public:
  DosDrives(const DriveConfig& config, InterruptVectors& vectors);
  DosDrives(const DosDrives&) = delete;
  DosDrives& operator=(const DosDrives&) = delete;

  // Called when a critical error is answered with Abort; it ends the program. Without
  // one, Abort fails the call.
  using AbortHandler = void (*)(int drive);
  void set_abort_handler(AbortHandler handler) { abort_handler_ = handler; }

  CriticalErrors& critical_errors() { return critical_; }
  // The error of the last call that failed.
  DosError last_error() const { return last_error_; }

  bool present(int drive) const;
  // Its disk can be read now (no critical error is raised by asking).
  bool ready(int drive) const;
  // The host directory of the drive's disk; empty for a floppy without one.
  const std::string& host_root(int drive) const;
  int floppies() const { return floppies_; }
  // LASTDRIVE: the larger of 5 and the highest drive present + 1.
  int last_drive() const;

  int current_drive() const { return current_drive_; }
  // setdisk: selects `drive` if present; the disk is not touched. Returns last_drive().
  int select_drive(int drive);

  // chdir: the drive of `dos_path` (not necessarily the current one) gets a new current
  // directory. Empty text, a path too long for DOS, ".." of a root or a directory outside
  // the root fail.
  bool change_directory(std::string_view dos_path);
  // "C:\DIR\SUB" ("C:\" for a root) of `drive` once its disk is reached.
  std::optional<std::string> current_directory(int drive);
  // The current directory as stored, without touching the disk.
  const std::vector<std::string>& directory_components(int drive) const;
  // Sets `drive`'s current directory from "\DIR\SUB" (its drive left out). Where the disk
  // is ready the directory must exist and takes the host's case; where it is not, the
  // text is kept as DOS keeps it. False if the text is no such directory.
  bool restore_directory(int drive, std::string_view dos_dir);

  // The host path that `dos_path` stands for, relative to the current drive and its
  // current directory, every component found case-insensitively.
  std::optional<std::string> host_path(std::string_view dos_path, PathUse use);
  // The host directory of the current drive's current directory.
  std::optional<std::string> current_host_directory();
  // The real place of the host path `host` (links followed) lies on the DOS drives: what
  // was found in a drive's directory may be opened or run.
  bool on_drives(const std::string& host) const;

  // Start-up: the current drive is the one whose root is the longest prefix of
  // `host_dir`, the rest of the path its current directory. Lines for the user go to
  // `notes` (a directory too deep for DOS, one on no drive).
  void start_in_host_directory(const std::string& host_dir, std::vector<std::string>& notes);

  // Between keep_listings(true) and the matching keep_listings(false) a listing made by a
  // search or a name lookup serves the searches and lookups that follow in that directory:
  // the calls of one scan list it once. A file made meanwhile by others may show or not;
  // one made through host_path drops what was kept. Calls nest.
  void keep_listings(bool keep);

  // findfirst / findnext. `name_max` is the longest name the program's record holds.
  bool find_first(std::string_view pattern, uint8_t attrib, size_t name_max, FoundAnswer& found);
  bool find_next(uint32_t handle, FoundAnswer& found);
  // The read-only bit, size and time of an answer, read from its entry when first asked.
  FoundDetails found_details(FoundPlace place) { return searches_.details(place); }

 private:
  struct Drive {
    bool present = false;
    int disk = 0;  // the drive whose host directory this one uses: itself, or A: for B:
    std::string root;
    std::vector<std::string> directory;
    // Restored while the disk could not be read: looked up on the disk at first access.
    bool unchecked = false;
  };
  struct Resolved {
    int drive = 0;
    std::vector<std::string> directories;
    std::string name;  // empty when the path names a directory
    std::string host;
    std::string real;  // the real place of the directories
  };

  bool fail(DosError error);
  // Reaches the drive's disk, raising critical errors while it is not ready.
  bool reach(int drive, DiskAccess access);
  // Walks from `directories` down `parts`; `real` ends as the real place of where it stands.
  bool walk(int drive, const std::vector<std::string_view>& parts,
            std::vector<std::string>& directories, std::string& real);
  std::string host_directory(int drive, const std::vector<std::string>& directories) const;
  bool inside_root(int drive, const std::string& host) const;
  bool within_drives(int drive, const std::string& real) const;
  // What realpath says of `host` (empty where it cannot be resolved), found below the drive
  // directory that holds `host` with one lstat a name; `hops` counts the links followed.
  std::string real_place(const std::string& host, int hops = 0) const;
  // The real place of `dir`/`name`, where `dir_real` is that of `dir`.
  std::string real_place_below(const std::string& dir, const std::string& dir_real,
                               std::string_view name, int hops = 0) const;
  // The real place of the drive's directory, resolved once it exists: every check of a
  // link resolves it, and resolving walks each component of the path.
  const std::string& real_root(int drive) const;
  void settle_directory(int drive);
  bool resolve(std::string_view dos_path, PathUse use, Resolved& resolved);
  bool resolve_name(std::string_view part, PathUse use, Resolved& resolved);

  // The name in `dir` that DOS takes for `name` (find_host_name), from a kept listing
  // where there is one.
  std::optional<std::string> find_name(const std::string& dir, std::string_view name,
                                       HostKind kind);
  // The kept listing of `dir`, made now if there is none; null while none are kept.
  std::shared_ptr<HostListing> kept_listing(const std::string& dir, bool make);
  void drop_listings();

  std::array<Drive, DRIVE_COUNT> drives_;
  mutable std::array<std::string, DRIVE_COUNT> real_roots_;
  int floppies_ = 1;
  int current_drive_ = 2;
  CriticalErrors critical_;
  DosSearches searches_;
  AbortHandler abort_handler_ = nullptr;
  DosError last_error_ = DosError::None;
  int keeping_listings_ = 0;
  // The newest last; a search keeps the listing it answers from as long as it lives.
  std::vector<std::shared_ptr<HostListing>> listings_;
};

// Keeps the listings of `drives` for its life (see DosDrives::keep_listings).
class KeptListings {
 public:
  explicit KeptListings(DosDrives& drives) : drives_(drives) { drives_.keep_listings(true); }
  ~KeptListings() { drives_.keep_listings(false); }
  KeptListings(const KeptListings&) = delete;
  KeptListings& operator=(const KeptListings&) = delete;

 private:
  DosDrives& drives_;
};

}  // namespace pc
