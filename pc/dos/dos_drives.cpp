#include "pc/dos/dos_drives.h"

#include "pc/dos/host_dir.h"
#include "pc/dos/host_listing.h"

namespace pc {

namespace {

constexpr int DRIVE_A = 0;
constexpr int DRIVE_B = 1;
constexpr int FIRST_HARD_DRIVE = 2;
// A scan lists one directory; a walk down a path lists a few more.
constexpr size_t KEPT_LISTINGS = 8;

bool is_dot_part(std::string_view part) { return part == "." || part == ".."; }

// Function-local, so they exist whatever the order of static initialisation: a static
// initialiser of the program may boot the machine before this file's globals are built.
const std::vector<std::string>& no_components() {
  static const std::vector<std::string> none;
  return none;
}
const std::string& no_root() {
  static const std::string none;
  return none;
}

}  // namespace

DosDrives::DosDrives(const DriveConfig& config, InterruptVectors& vectors)
    : floppies_(config.floppies >= 2 ? 2 : 1), critical_(vectors) {
  for (int drive = 0; drive < DRIVE_COUNT; ++drive) drives_[drive].disk = drive;
  drives_[DRIVE_A].present = true;
  drives_[DRIVE_B].present = true;
  if (floppies_ == 1) drives_[DRIVE_B].disk = DRIVE_A;
  for (const DriveMapping& mapping : config.mappings) {
    int drive = mapping.letter - 'A';
    if (drive < 0 || drive >= DRIVE_COUNT) continue;
    if (drive == DRIVE_B && floppies_ == 1) continue;  // A:'s second name has A:'s disk
    drives_[drive].present = true;
    drives_[drive].root = mapping.host_dir;
  }
  current_drive_ = DRIVE_A;
  for (int drive = DRIVE_COUNT - 1; drive >= FIRST_HARD_DRIVE; --drive)
    if (drives_[drive].present) current_drive_ = drive;
}

bool DosDrives::fail(DosError error) {
  last_error_ = error;
  return false;
}

bool DosDrives::present(int drive) const {
  return drive >= 0 && drive < DRIVE_COUNT && drives_[drive].present;
}

const std::string& DosDrives::host_root(int drive) const {
  if (!present(drive)) return no_root();
  return drives_[drives_[drive].disk].root;
}

bool DosDrives::ready(int drive) const {
  const std::string& root = host_root(drive);
  return !root.empty() && host_directory_readable(root);
}

int DosDrives::last_drive() const {
  int last = MIN_LAST_DRIVE;
  for (int drive = 0; drive < DRIVE_COUNT; ++drive)
    if (drives_[drive].present && drive + 1 > last) last = drive + 1;
  return last;
}

int DosDrives::select_drive(int drive) {
  if (present(drive)) current_drive_ = drive;
  return last_drive();
}

bool DosDrives::reach(int drive, DiskAccess access) {
  for (unsigned raised = 0;; ++raised) {
    if (ready(drive)) {
      settle_directory(drive);
      return true;
    }
    if (raised == CRITICAL_RETRY_LIMIT) return fail(DosError::FailOnCriticalError);
    CriticalAnswer answer = critical_.raise(drive, critical_code::DRIVE_NOT_READY, access);
    if (answer == CriticalAnswer::Retry) continue;
    if (answer == CriticalAnswer::Abort && abort_handler_) abort_handler_(drive);
    return fail(DosError::FailOnCriticalError);
  }
}

std::string DosDrives::host_directory(int drive,
                                      const std::vector<std::string>& directories) const {
  std::string host = host_root(drive);
  for (const std::string& directory : directories) host = host_join(host, directory);
  return host;
}

// The one rule for links, for every program here: a path is reached only where its real
// place lies on the DOS drives, in its own drive's directory or in another drive's (a link
// from one drive into another shows nothing the drives do not show already).
bool DosDrives::within_drives(int drive, const std::string& real) const {
  if (real.empty()) return false;
  if (host_path_within(real_root(drive), real)) return true;
  for (int other = 0; other < DRIVE_COUNT; ++other)
    if (other != drive && present(other) && !host_root(other).empty() &&
        host_path_within(real_root(other), real))
      return true;
  return false;
}

const std::string& DosDrives::real_root(int drive) const {
  std::string& real = real_roots_[drive];
  if (real.empty()) real = host_real_path(host_root(drive));
  return real;
}

bool DosDrives::inside_root(int drive, const std::string& host) const {
  return within_drives(drive, real_place(host));
}

bool DosDrives::on_drives(const std::string& host) const {
  return within_drives(current_drive_, real_place(host));
}

// Every step, and where the walk starts and ends, is checked against the root, so neither
// ".." nor a link leads above it. The real place is carried from step to step: a step
// looks at its own name only.
bool DosDrives::walk(int drive, const std::vector<std::string_view>& parts,
                     std::vector<std::string>& directories, std::string& real) {
  real.clear();  // where the walk stands, once a step has checked it
  for (std::string_view part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (directories.empty()) return fail(DosError::PathNotFound);
      directories.pop_back();
      real.clear();
      continue;
    }
    std::string here = host_directory(drive, directories);
    std::optional<std::string> name = find_name(here, part, HostKind::Directory);
    if (!name) return fail(DosError::PathNotFound);
    // The walk may start from a saved current directory that a link has since replaced.
    if (real.empty()) real = real_place(here);
    if (!real.empty()) real = real_place_below(here, real, *name);
    directories.push_back(std::move(*name));
    if (!within_drives(drive, real)) return fail(DosError::PathNotFound);
  }
  if (real.empty()) real = real_place(host_directory(drive, directories));
  if (!within_drives(drive, real)) return fail(DosError::PathNotFound);
  return true;
}

bool DosDrives::resolve(std::string_view dos_path, PathUse use, Resolved& resolved) {
  DosPathText path;
  if (!parse_dos_path(dos_path, path)) return fail(DosError::PathNotFound);
  resolved = Resolved{};
  resolved.drive = path.drive < 0 ? current_drive_ : path.drive;
  if (!present(resolved.drive)) return fail(DosError::InvalidDrive);
  bool names_entry = use != PathUse::Directory && !path.parts.empty() && !path.trailing_separator &&
                     !is_dot_part(path.parts.back());
  bool needs_file = use == PathUse::File || use == PathUse::NewOrFile;
  if (needs_file && !names_entry) return fail(DosError::AccessDenied);
  DiskAccess access = use == PathUse::NewOrFile ? DiskAccess::Write : DiskAccess::Read;
  if (!reach(resolved.drive, access)) return false;

  std::string_view last;
  if (names_entry) {
    last = path.parts.back();
    path.parts.pop_back();
  }
  if (!path.absolute) resolved.directories = drives_[resolved.drive].directory;
  if (!walk(resolved.drive, path.parts, resolved.directories, resolved.real)) return false;
  if (join_dos_components(resolved.directories).size() > DOS_DIR_MAX)
    return fail(DosError::PathNotFound);
  resolved.host = host_directory(resolved.drive, resolved.directories);
  if (!names_entry) return true;
  return resolve_name(last, use, resolved);
}

bool DosDrives::resolve_name(std::string_view part, PathUse use, Resolved& resolved) {
  HostKind kind = use == PathUse::Entry ? HostKind::Any : HostKind::File;
  std::string directory = resolved.host;
  if (std::optional<std::string> found = find_name(directory, part, kind)) {
    resolved.name = std::move(*found);
  } else if (use == PathUse::NewOrFile) {
    // A directory or a dangling link of that name is no place for a new file.
    if (find_name(directory, part, HostKind::Directory) ||
        host_name_taken(host_join(directory, part)))
      return fail(DosError::AccessDenied);
    resolved.name = std::string(part);
    resolved.host = host_join(directory, resolved.name);
    return true;
  } else {
    return fail(DosError::FileNotFound);
  }
  resolved.host = host_join(directory, resolved.name);
  if (!within_drives(resolved.drive, real_place_below(directory, resolved.real, resolved.name)))
    return fail(DosError::PathNotFound);
  return true;
}

bool DosDrives::change_directory(std::string_view dos_path) {
  Resolved resolved;
  if (!resolve(dos_path, PathUse::Directory, resolved)) return false;
  drives_[resolved.drive].directory = std::move(resolved.directories);
  return true;
}

std::optional<std::string> DosDrives::current_directory(int drive) {
  if (!present(drive)) {
    fail(DosError::InvalidDrive);
    return std::nullopt;
  }
  if (!reach(drive, DiskAccess::Read)) return std::nullopt;
  return dos_full_path(drive, drives_[drive].directory);
}

const std::vector<std::string>& DosDrives::directory_components(int drive) const {
  return present(drive) ? drives_[drive].directory : no_components();
}

// A directory restored while the drive was not ready holds the names as the session spelt
// them; once the disk is there they are looked up case-insensitively like any path, and a
// directory that is not on this disk leaves the drive at its root.
void DosDrives::settle_directory(int drive) {
  Drive& entry = drives_[drive];
  if (!entry.unchecked) return;
  entry.unchecked = false;
  std::vector<std::string_view> parts(entry.directory.begin(), entry.directory.end());
  std::vector<std::string> settled;
  std::string real;
  DosError kept = last_error_;
  if (!walk(drive, parts, settled, real)) settled.clear();
  last_error_ = kept;
  entry.directory = std::move(settled);
}

bool DosDrives::restore_directory(int drive, std::string_view dos_dir) {
  if (!present(drive)) return fail(DosError::InvalidDrive);
  DosPathText path;
  if (!parse_dos_path(dos_dir, path) || path.drive >= 0 || !path.absolute)
    return fail(DosError::PathNotFound);
  std::vector<std::string> directories;
  std::string real;
  if (ready(drive)) {
    if (!walk(drive, path.parts, directories, real)) return false;
  } else {
    for (std::string_view part : path.parts) {
      if (is_dot_part(part)) return fail(DosError::PathNotFound);
      directories.emplace_back(part);
    }
  }
  if (join_dos_components(directories).size() > DOS_DIR_MAX) return fail(DosError::PathNotFound);
  drives_[drive].directory = std::move(directories);
  drives_[drive].unchecked = !ready(drive);
  return true;
}

void DosDrives::keep_listings(bool keep) {
  keeping_listings_ += keep ? 1 : -1;
  if (keeping_listings_ <= 0) {
    keeping_listings_ = 0;
    drop_listings();
  }
}

void DosDrives::drop_listings() {
  // Searches may still answer from them, without holding their directories open.
  for (const std::shared_ptr<HostListing>& listing : listings_) listing->close_directory();
  listings_.clear();
}

std::shared_ptr<HostListing> DosDrives::kept_listing(const std::string& dir, bool make) {
  if (keeping_listings_ == 0) return nullptr;
  for (const std::shared_ptr<HostListing>& listing : listings_)
    if (listing->dir() == dir) return listing;
  if (!make) return nullptr;
  auto listing = std::make_shared<HostListing>(dir);
  // A directory that cannot be listed may still be searched for an exact name.
  if (!listing->ok()) return nullptr;
  if (listings_.size() == KEPT_LISTINGS) {
    listings_.front()->close_directory();
    listings_.erase(listings_.begin());
  }
  listings_.push_back(listing);
  return listing;
}

std::optional<std::string> DosDrives::find_name(const std::string& dir, std::string_view name,
                                                HostKind kind) {
  if (keeping_listings_ == 0) return find_host_name(dir, name, kind);
  if (std::shared_ptr<HostListing> listing = kept_listing(dir, false))
    return listing->find(name, kind);
  // Without a listing yet the exact name costs one stat; only a name to be matched in
  // another case lists the directory, and the listing stays for what follows.
  HostEntry entry;
  if (stat_host_entry(host_join(dir, name), entry) &&
      (kind == HostKind::Any || (kind == HostKind::Directory) == entry.directory))
    return std::string(name);
  if (std::shared_ptr<HostListing> listing = kept_listing(dir, true))
    return listing->find(name, kind);
  return std::nullopt;
}

std::optional<std::string> DosDrives::host_path(std::string_view dos_path, PathUse use) {
  Resolved resolved;
  bool found = resolve(dos_path, use, resolved);
  // The caller may make the file: no listing kept from before may leave it out.
  if (use == PathUse::NewOrFile) drop_listings();
  if (!found) return std::nullopt;
  return std::move(resolved.host);
}

std::optional<std::string> DosDrives::current_host_directory() {
  if (!reach(current_drive_, DiskAccess::Read)) return std::nullopt;
  std::string host = host_directory(current_drive_, drives_[current_drive_].directory);
  if (!inside_root(current_drive_, host)) {
    fail(DosError::PathNotFound);
    return std::nullopt;
  }
  return host;
}

void DosDrives::start_in_host_directory(const std::string& host_dir,
                                        std::vector<std::string>& notes) {
  std::string real = real_place(host_dir);
  if (real.empty()) real = host_dir;
  int best = -1;
  std::string best_root;
  for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
    if (!drives_[drive].present || drives_[drive].disk != drive) continue;
    std::string root = real_root(drive);
    if (host_path_within(root, real) && (best < 0 || root.size() > best_root.size())) {
      best = drive;
      best_root = std::move(root);
    }
  }
  if (best < 0) {
    notes.push_back("the working directory " + host_dir + " is on no DOS drive; starting in " +
                    dos_full_path(current_drive_, {}));
    return;
  }
  current_drive_ = best;
  std::vector<std::string> directories;
  size_t start = best_root == "/" ? 1 : best_root.size() + 1;
  while (start < real.size()) {
    size_t end = real.find('/', start);
    if (end == std::string::npos) end = real.size();
    if (end > start) directories.push_back(real.substr(start, end - start));
    start = end + 1;
  }
  bool spellable = true;
  for (const std::string& directory : directories)
    spellable = spellable && dos_spellable(directory);
  bool fits = join_dos_components(directories).size() <= DOS_DIR_MAX;
  if (!spellable || !fits) {
    notes.push_back("the working directory " + host_dir +
                    (fits ? " has a name that no DOS path can hold" : " is too long for DOS") +
                    "; starting in " + dos_full_path(best, {}));
    directories.clear();
  }
  drives_[best].directory = std::move(directories);
}

bool DosDrives::find_first(std::string_view pattern, uint8_t attrib, size_t name_max,
                           FoundAnswer& found) {
  found = {};
  DosPathText path;
  if (!parse_dos_path(pattern, path)) return fail(DosError::PathNotFound);
  int drive = path.drive < 0 ? current_drive_ : path.drive;
  if (!present(drive)) return fail(DosError::InvalidDrive);
  if (!reach(drive, DiskAccess::Read)) return false;
  if (path.parts.empty() || path.trailing_separator) return fail(DosError::NoMoreFiles);
  std::string_view mask = path.parts.back();
  path.parts.pop_back();
  std::vector<std::string> directories;
  if (!path.absolute) directories = drives_[drive].directory;
  std::string real;
  if (!walk(drive, path.parts, directories, real)) return false;
  if (join_dos_components(directories).size() > DOS_DIR_MAX) return fail(DosError::PathNotFound);
  SearchPlace place = directories.empty() ? SearchPlace::Root : SearchPlace::SubDirectory;
  std::string host = host_directory(drive, directories);
  std::shared_ptr<HostListing> listing = kept_listing(host, true);
  bool kept = listing != nullptr;
  if (!kept) listing = std::make_shared<HostListing>(host);
  std::vector<SearchHit> hits;
  bool listed = collect_search(*listing, place, mask, attrib, name_max, hits);
  if (!kept) listing->close_directory();
  if (!listed) return fail(DosError::PathNotFound);
  // A sub-directory that could be seen but never entered (a link out of the drives, or one
  // whose DOS path would be too long) is left out.
  size_t here = join_dos_components(directories).size();
  std::erase_if(hits, [&](const SearchHit& hit) {
    const std::string& name = listing->name(hit.index);
    if (!(hit.attrib & dos_attrib::DIRECTORY) || is_dot_part(name)) return false;
    if (here + (here ? 1 : 0) + name.size() > DOS_DIR_MAX) return true;
    return !within_drives(drive, real_place_below(host, real, name));
  });
  if (hits.empty()) return fail(DosError::NoMoreFiles);
  uint32_t handle = searches_.start(std::move(listing), std::move(hits));
  return searches_.next(handle, found);
}

bool DosDrives::find_next(uint32_t handle, FoundAnswer& found) {
  if (!searches_.next(handle, found)) return fail(DosError::NoMoreFiles);
  return true;
}

}  // namespace pc
