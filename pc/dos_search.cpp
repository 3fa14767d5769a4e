/*
 * Collects the entries of a host directory that match a DOS mask and attribute, and hands out
 * result lists one entry at a time by handle. A list is a snapshot: changes to the directory after
 * it was collected do not show in it. DosSearches holds its lists in a fixed set of slots, so a
 * new search can push out an old one.
 */
#include "pc/dos_search.h"

#include <algorithm>

#include "pc/dos_file_time.h"
#include "pc/dos_mask.h"
#include "pc/dos_path.h"
#include "pc/host_dir.h"

namespace pc {

namespace {

uint8_t attributes_of(bool directory, bool writable, std::string_view name) {
  uint8_t attrib = directory ? dos_attrib::DIRECTORY : dos_attrib::ARCHIVE;
  if (!writable) attrib |= dos_attrib::READ_ONLY;
  if (!name.empty() && name.front() == '.') attrib |= dos_attrib::HIDDEN;
  return attrib;
}

// Entries with hidden, system or directory bits need those bits in the search attribute.
bool attribute_selected(uint8_t found, uint8_t wanted) {
  constexpr uint8_t SPECIAL = dos_attrib::HIDDEN | dos_attrib::SYSTEM | dos_attrib::DIRECTORY;
  // A hidden directory searched for with DIRECTORY alone leaves the HIDDEN bit and is refused.
  // Read-only and archive bits play no part.
  return (found & SPECIAL & ~wanted) == 0;
}

DosFound found_from(const HostEntry& entry, std::string name) {
  DosFound found;
  found.attrib = attributes_of(entry.directory, entry.writable, name);
  DosFileTime stamp = dos_file_time(entry.mtime);
  found.time = stamp.time;
  found.date = stamp.date;
  found.size = entry.size;
  found.name = std::move(name);
  return found;
}

void add_dot_entries(const std::string& dir, std::string_view mask, uint8_t attrib,
                     std::vector<DosFound>& found) {
  if ((attrib & dos_attrib::DIRECTORY) == 0) return;
  for (const char* name : {".", ".."}) {
    HostEntry entry;
    if (!dos_mask_matches(mask, name) || !stat_host_entry(host_join(dir, name), entry)) continue;
    found.push_back(found_from(entry, name));
    // Replaces the attributes from found_from(), which counts both names as hidden for their
    // leading dot.
    found.back().attrib = dos_attrib::DIRECTORY;
  }
}

}  // namespace

bool collect_search(const std::string& dir, SearchPlace place, std::string_view mask,
                    uint8_t attrib, size_t name_max, std::vector<DosFound>& found) {
  found.clear();
  HostDirectory host(dir);
  std::vector<HostListed> listed;
  if (!host.list(listed)) return false;
  if (place == SearchPlace::SubDirectory) add_dot_entries(dir, mask, attrib, found);
  // Names first, then what readdir told of the kind; only what is left is looked at.
  std::erase_if(listed, [&](const HostListed& one) {
    if (one.name.size() > name_max || !dos_spellable(one.name)) return true;
    if (!dos_mask_matches(mask, one.name)) return true;
    // Whether the entry is writable is not known yet; passing true is enough because
    // attribute_selected() ignores the read-only bit. Kind Any is left for the check after stat.
    return one.kind != HostKind::Any &&
           !attribute_selected(attributes_of(one.kind == HostKind::Directory, true, one.name),
                               attrib);
  });
  // Makes the order independent of how the host lists the directory. The dot entries are already
  // in the results and stay in front.
  std::sort(listed.begin(), listed.end(),
            [](const HostListed& a, const HostListed& b) { return a.name < b.name; });
  for (HostListed& one : listed) {
    HostEntry entry;
    // An entry that cannot be looked at is left out without failing the search.
    if (!host.stat(one.name, entry)) continue;
    if (!attribute_selected(attributes_of(entry.directory, entry.writable, one.name), attrib))
      continue;
    found.push_back(found_from(entry, std::move(one.name)));
  }
  return true;
}

// Takes the first free slot, or else the one with the lowest handle, the oldest search until the
// counter wraps. With handles 7, 5 and 9 in use, 5 is replaced and its remaining results are lost.
uint32_t DosSearches::start(std::vector<DosFound> found) {
  Slot* chosen = &slots_[0];
  for (Slot& slot : slots_) {
    if (slot.handle == 0) {
      chosen = &slot;
      break;
    }
    if (slot.handle < chosen->handle) chosen = &slot;
  }
  // 0 marks a free slot, so a wrapped counter skips it.
  if (++last_handle_ == 0) ++last_handle_;
  chosen->handle = last_handle_;
  chosen->found = std::move(found);
  chosen->next = 0;
  return chosen->handle;
}

bool DosSearches::next(uint32_t handle, DosFound& found) {
  // Without this test, 0 would match a free slot.
  if (handle == 0) return false;
  for (Slot& slot : slots_) {
    if (slot.handle != handle) continue;
    if (slot.next >= slot.found.size()) {
      slot = Slot{};
      return false;
    }
    // Moved out, as next never goes back to an earlier result.
    found = std::move(slot.found[slot.next++]);
    return true;
  }
  return false;
}

}  // namespace pc
