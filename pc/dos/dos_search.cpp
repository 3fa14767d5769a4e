#include "pc/dos/dos_search.h"

#include <algorithm>

#include "pc/dos/dos_file_time.h"
#include "pc/dos/dos_mask.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/host_dir.h"
#include "pc/dos/host_listing.h"

namespace pc {

namespace {

// The bits a listing tells: directory or archive by the kind, hidden by a leading dot.
uint8_t listed_attributes(bool directory, std::string_view name) {
  uint8_t attrib = directory ? dos_attrib::DIRECTORY : dos_attrib::ARCHIVE;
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

// A hit whose kind only a stat can tell; every listed attribute has the directory or the
// archive bit.
constexpr uint8_t KIND_UNTOLD = 0;

void add_dot_entries(HostListing& listing, std::string_view mask, uint8_t attrib,
                     std::vector<SearchHit>& hits) {
  if ((attrib & dos_attrib::DIRECTORY) == 0) return;
  for (const char* name : {".", ".."}) {
    if (!dos_mask_matches(mask, name)) continue;
    size_t index = listing.dot_index(name);
    if (!listing.entry(index)) continue;
    hits.push_back({static_cast<uint32_t>(index), dos_attrib::DIRECTORY});
  }
}

}  // namespace

bool collect_search(HostListing& listing, SearchPlace place, std::string_view mask, uint8_t attrib,
                    size_t name_max, std::vector<SearchHit>& hits) {
  hits.clear();
  if (!listing.ok()) return false;
  if (place == SearchPlace::SubDirectory) add_dot_entries(listing, mask, attrib, hits);
  const size_t first = hits.size();
  // Names first, then what readdir told of the kind; only entries whose kind it does not
  // tell are looked at now, all of them at once (many on a few threads).
  std::vector<size_t> untold;
  for (size_t i = 0; i < listing.size(); ++i) {
    const std::string& name = listing.name(i);
    if (name.size() > name_max || !dos_spellable(name) || !dos_mask_matches(mask, name)) continue;
    HostKind told = listing.searchable() ? listing.listed_kind(i) : HostKind::Any;
    if (told == HostKind::Any) {
      untold.push_back(i);
      hits.push_back({static_cast<uint32_t>(i), KIND_UNTOLD});
      continue;
    }
    uint8_t bits = listed_attributes(told == HostKind::Directory, name);
    if (attribute_selected(bits, attrib)) hits.push_back({static_cast<uint32_t>(i), bits});
  }
  if (untold.empty()) return true;
  listing.look_at(untold);
  auto kept = std::remove_if(
      hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end(), [&](SearchHit& hit) {
        if (hit.attrib != KIND_UNTOLD) return false;
        const HostEntry* entry = listing.entry(hit.index);
        if (!entry) return true;
        hit.attrib = listed_attributes(entry->directory, listing.name(hit.index));
        return !attribute_selected(hit.attrib, attrib);
      });
  hits.erase(kept, hits.end());
  return true;
}

DosSearches::Slot* DosSearches::slot_of(uint32_t handle) {
  if (handle == 0) return nullptr;
  for (Slot& slot : slots_)
    if (slot.handle == handle) return &slot;
  return nullptr;
}

uint32_t DosSearches::start(std::shared_ptr<HostListing> listing, std::vector<SearchHit> hits) {
  auto older = [](const Slot* chosen, const Slot& slot) {
    return !chosen || slot.handle < chosen->handle;
  };
  Slot* free = nullptr;
  Slot* ended = nullptr;
  Slot* oldest = nullptr;
  for (Slot& slot : slots_) {
    if (slot.handle == 0) {
      free = &slot;
      break;
    }
    if (slot.ended && older(ended, slot)) ended = &slot;
    if (older(oldest, slot)) oldest = &slot;
  }
  Slot* chosen = free ? free : ended ? ended : oldest;
  if (++last_handle_ == 0) ++last_handle_;
  *chosen = Slot{last_handle_, std::move(listing), std::move(hits), 0, false};
  return chosen->handle;
}

bool DosSearches::next(uint32_t handle, FoundAnswer& found) {
  Slot* slot = slot_of(handle);
  if (!slot || slot->ended) return false;
  if (slot->next >= slot->hits.size()) {
    slot->ended = true;
    return false;
  }
  const SearchHit& hit = slot->hits[slot->next];
  found.place = {handle, static_cast<uint32_t>(slot->next)};
  found.name = slot->listing->name(hit.index);
  found.attrib = hit.attrib;
  ++slot->next;
  return true;
}

FoundDetails DosSearches::details(FoundPlace place) {
  Slot* slot = slot_of(place.search);
  if (!slot || place.answer >= slot->next) return {};
  uint32_t index = slot->hits[place.answer].index;
  const HostEntry* entry = slot->listing->entry(index);
  if (!entry) return {};
  DosFileTime stamp = dos_file_time(entry->mtime);
  // DOS gives "." and ".." the directory bit alone.
  bool read_only = !entry->writable && !slot->listing->is_dot(index);
  return {read_only, stamp.time, stamp.date, entry->size};
}

}  // namespace pc
