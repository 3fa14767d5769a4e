/*
 * Runs a whole search at findfirst and replays it for findnext. collect_search filters a directory
 * listing into a vector, DosSearches::start moves that vector into a slot, and next hands out one
 * entry a call under the slot's handle. Since the entries are fixed at the start, later changes to
 * the directory do not show in a search under way.
 */
#include "pc/dos/dos_search.h"

#include <algorithm>

#include "pc/dos/dos_file_time.h"
#include "pc/dos/dos_mask.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/host_dir.h"
#include "pc/dos/host_listing.h"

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
  // What is left are the entry's special bits that the search did not ask for: a hidden directory
  // (0x12) against 0x10 leaves 0x02 and is refused. Read-only and archive bits play no part.
  return (found & SPECIAL & ~wanted) == 0;
}

// Files of one directory often share their time to the second: the last packed time is
// kept for the next entry of the same search.
struct StampCache {
  bool filled = false;
  std::time_t mtime = 0;
  DosFileTime stamp;
};

DosFileTime packed_time(std::time_t mtime, StampCache& cache) {
  // `filled` is needed because 0 is a valid time: without it an empty cache would answer for it
  // with an all-zero stamp.
  if (!cache.filled || cache.mtime != mtime) cache = {true, mtime, dos_file_time(mtime)};
  return cache.stamp;
}

DosFound found_from(const HostEntry& entry, std::string name, StampCache& cache) {
  DosFound found;
  found.attrib = attributes_of(entry.directory, entry.writable, name);
  DosFileTime stamp = packed_time(entry.mtime, cache);
  found.time = stamp.time;
  found.date = stamp.date;
  found.size = entry.size;
  found.name = std::move(name);
  return found;
}

void add_dot_entries(HostListing& listing, std::string_view mask, uint8_t attrib,
                     std::vector<DosFound>& found, StampCache& cache) {
  if ((attrib & dos_attrib::DIRECTORY) == 0) return;
  for (const char* name : {".", ".."}) {
    if (!dos_mask_matches(mask, name)) continue;
    const HostEntry* entry = listing.dot_entry(name);
    if (!entry) continue;
    found.push_back(found_from(*entry, name, cache));
    // attributes_of takes the leading dot for a hidden file; these two are shown as plain
    // directories.
    found.back().attrib = dos_attrib::DIRECTORY;
  }
}

}  // namespace

bool collect_search(const std::string& dir, SearchPlace place, std::string_view mask,
                    uint8_t attrib, size_t name_max, std::vector<DosFound>& found) {
  HostListing listing(dir);
  return collect_search(listing, place, mask, attrib, name_max, found);
}

bool collect_search(HostListing& listing, SearchPlace place, std::string_view mask, uint8_t attrib,
                    size_t name_max, std::vector<DosFound>& found) {
  found.clear();
  if (!listing.ok()) return false;
  StampCache cache;
  if (place == SearchPlace::SubDirectory) add_dot_entries(listing, mask, attrib, found, cache);
  // Names first, then what readdir told of the kind; only what is left is looked at, all
  // of it at once (many entries on a few threads), since each answer carries a stat.
  std::vector<size_t> wanted;
  for (size_t i = 0; i < listing.size(); ++i) {
    const std::string& name = listing.name(i);
    if (name.size() > name_max || !dos_spellable(name) || !dos_mask_matches(mask, name)) continue;
    HostKind told = listing.listed_kind(i);
    // Any means the kind is still unknown, so the entry waits for look_at. Passing writable as
    // true changes nothing, since read-only does not affect selection.
    if (told != HostKind::Any &&
        !attribute_selected(attributes_of(told == HostKind::Directory, true, name), attrib))
      continue;
    wanted.push_back(i);
  }
  listing.look_at(wanted);
  found.reserve(found.size() + wanted.size());
  for (size_t i : wanted) {
    const std::string& name = listing.name(i);
    const HostEntry* entry = listing.entry(i);
    // Checked again with the real kind, which may have been unknown above; an index without an
    // entry is skipped.
    if (!entry ||
        !attribute_selected(attributes_of(entry->directory, entry->writable, name), attrib))
      continue;
    found.push_back(found_from(*entry, name, cache));
  }
  return true;
}

uint32_t DosSearches::start(std::vector<DosFound> found) {
  Slot* chosen = &slots_[0];
  for (Slot& slot : slots_) {
    if (slot.handle == 0) {
      chosen = &slot;
      break;
    }
    // Handles count up, so the smallest belongs to the oldest search until the counter wraps.
    if (slot.handle < chosen->handle) chosen = &slot;
  }
  // After 0xFFFFFFFF the counter skips 0, which marks a free slot.
  if (++last_handle_ == 0) ++last_handle_;
  chosen->handle = last_handle_;
  chosen->found = std::move(found);
  chosen->next = 0;
  return chosen->handle;
}

bool DosSearches::next(uint32_t handle, DosFound& found) {
  // 0 would otherwise match a free slot.
  if (handle == 0) return false;
  for (Slot& slot : slots_) {
    if (slot.handle != handle) continue;
    if (slot.next >= slot.found.size()) {
      slot = Slot{};
      return false;
    }
    // Moved out, since next never goes back to an entry.
    found = std::move(slot.found[slot.next++]);
    return true;
  }
  return false;
}

}  // namespace pc
