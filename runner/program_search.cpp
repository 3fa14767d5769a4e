#include "runner/program_search.h"

#include <unistd.h>

#include <vector>

#include "pc/dos/host_dir.h"
#include "pc/dos/host_listing.h"

namespace runner {

namespace {

struct Candidate {
  std::string name;
  ProgramKind kind;
};

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The names to try in one directory, in order; none for a name DOS would not run.
std::vector<Candidate> candidates(std::string_view base) {
  size_t dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    std::string name(base);
    return {{name + ".COM", ProgramKind::Host},
            {name + ".EXE", ProgramKind::Host},
            {name + ".BAT", ProgramKind::Batch},
            {name, ProgramKind::Host}};
  }
  std::string_view extension = base.substr(dot + 1);
  if (pc::dos_names_equal(extension, "COM") || pc::dos_names_equal(extension, "EXE"))
    return {{std::string(base), ProgramKind::Host},
            {std::string(base.substr(0, dot)), ProgramKind::Host}};
  if (pc::dos_names_equal(extension, "BAT")) return {{std::string(base), ProgramKind::Batch}};
  return {};
}

// The program's directory must lie on the drives, and so must the program itself: a link
// may lead into another drive (the launcher links the installed lmd into the user's
// folder), never out of the drives.
std::optional<FoundProgram> find_in(std::string_view dos_dir, const std::vector<Candidate>& names,
                                    pc::DosDrives& drives) {
  std::optional<std::string> dir =
      drives.host_path(dos_dir.empty() ? std::string_view(".") : dos_dir, pc::PathUse::Directory);
  if (!dir) return std::nullopt;
  // One listing of the directory answers every candidate.
  pc::HostListing listed(*dir);
  for (const Candidate& candidate : names) {
    std::optional<std::string> found = listed.find(candidate.name, pc::HostKind::File);
    if (!found) continue;
    std::string path = pc::host_join(*dir, *found);
    if (::access(path.c_str(), candidate.kind == ProgramKind::Batch ? R_OK : X_OK) != 0) continue;
    return FoundProgram{candidate.kind, path, !drives.on_drives(path)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<FoundProgram> find_program(std::string_view name, std::string_view dos_path,
                                         pc::DosDrives& drives) {
  size_t split = 0;
  for (size_t i = 0; i < name.size(); ++i)
    if (is_separator(name[i]) || (i == 1 && name[i] == ':')) split = i + 1;
  std::string_view dir = name.substr(0, split);
  std::string_view base = name.substr(split);
  if (base.empty() || base.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  std::vector<Candidate> names = candidates(base);
  if (names.empty()) return std::nullopt;
  if (!dir.empty()) return find_in(dir, names, drives);
  if (std::optional<FoundProgram> found = find_in("", names, drives)) return found;
  while (!dos_path.empty()) {
    size_t end = dos_path.find(';');
    std::string_view entry = dos_path.substr(0, end);
    dos_path = end == std::string_view::npos ? std::string_view{} : dos_path.substr(end + 1);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
      entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    if (entry.empty()) continue;
    if (std::optional<FoundProgram> found = find_in(entry, names, drives)) return found;
  }
  return std::nullopt;
}

}  // namespace runner
