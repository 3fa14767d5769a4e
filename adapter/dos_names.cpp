/*
 * Replaces the names in input and output switches by host names, through a lookup that the caller
 * passes in. The lookup for DOS drives sets its drives to the working directory once, when it is
 * made, while names are tested against the directory of the moment, so it should be used before
 * the process changes directory. Copies of the returned function share one DriveLookup.
 */
#include "adapter/dos_names.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "adapter/povray_switch.h"
#include "pc/dos/dos_drives.h"
#include "pc/dos/drive_config.h"
#include "pc/files/working_directory.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// True for a symbolic link whose target is gone as well, since the link is not followed.
bool names_a_host_entry(std::string_view name) {
  std::error_code error;
  return fs::exists(fs::symlink_status(fs::path(name), error));
}

// The drives of the virtual PC, each call on its own: DOS state is not kept between.
class DriveLookup {
 public:
  DriveLookup() : drives_(drive_config(), vectors_) {
    working_directory_ = pc::working_directory();
    std::vector<std::string> notes;
    if (!working_directory_.empty()) drives_.start_in_host_directory(working_directory_, notes);
    // One note from start_in_host_directory is enough to turn the lookup off: every name is then
    // kept as written.
    on_a_drive_ = !working_directory_.empty() && notes.empty();
  }

  std::optional<std::string> operator()(std::string_view name, NameUse use) {
    if (!on_a_drive_ || name.empty() || names_a_host_entry(name)) return std::nullopt;
    std::optional<std::string> host =
        drives_.host_path(name, use == NameUse::Scene ? pc::PathUse::File : pc::PathUse::NewOrFile);
    if (!host) return std::nullopt;
    // A file of the working directory keeps a name of its own, without the directory.
    fs::path found(*host);
    std::error_code error;
    // Directories are compared as file system entries, not as text, so another spelling of the
    // same path matches. With /work as the working directory, chess.pov found as /work/CHESS.POV
    // becomes CHESS.POV; if the comparison fails, the full path is returned.
    if (fs::equivalent(found.parent_path(), working_directory_, error))
      return found.filename().string();
    return host;
  }

 private:
  // Warnings are dropped: lmdbat, which starts the adapter, reads the same variables and
  // tells them.
  static pc::DriveConfig drive_config() {
    std::vector<std::string> warnings;
    return pc::read_drive_config(pc::process_environment(), warnings);
  }

  // Must stay declared before drives_, whose constructor is given it: members are initialised in
  // the order of their declaration.
  pc::InterruptVectors vectors_;
  pc::DosDrives drives_;
  std::string working_directory_;
  bool on_a_drive_ = false;
};

bool dos_form(std::string_view name) {
  bool drive = name.size() >= 2 && name[1] == ':' &&
               ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return drive || name.find('\\') != std::string_view::npos;
}

}  // namespace

std::vector<std::string> with_host_names(std::vector<std::string> options,
                                         const HostNameLookup& lookup,
                                         std::vector<std::string>* unplaced) {
  for (std::string& word : options) {
    PovraySwitch parsed = parse_switch(word);
    const char letter = parsed.letter();
    const std::string& name = parsed.value;
    if ((letter != 'i' && letter != 'o') || name.empty()) continue;
    // As an output name, "-" means standard output to POV-Ray and must not be looked up as a file.
    if (letter == 'o' && name == "-") continue;
    std::optional<std::string> host =
        lookup(name, letter == 'i' ? NameUse::Scene : NameUse::Output);
    if (host) {
      parsed.value = *host;
      word = parsed.word();
    } else if (unplaced && dos_form(name) && !names_a_host_entry(name)) {
      unplaced->push_back(name);
    }
  }
  return options;
}

HostNameLookup dos_drive_lookup() {
  auto lookup = std::make_shared<DriveLookup>();
  return [lookup](std::string_view name, NameUse use) { return (*lookup)(name, use); };
}

}  // namespace adapter
