#pragma once
// Directory search (findfirst / findnext). A search collects its entries at the start and
// keeps them in one of a few slots of the machine; the program's search record holds only
// the slot's handle and the answer's place, so a record that outlives its search finds
// nothing, never freed memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pc {

class HostListing;
struct HostEntry;

namespace dos_attrib {
inline constexpr uint8_t READ_ONLY = 0x01;
inline constexpr uint8_t HIDDEN = 0x02;
inline constexpr uint8_t SYSTEM = 0x04;
inline constexpr uint8_t LABEL = 0x08;
inline constexpr uint8_t DIRECTORY = 0x10;
inline constexpr uint8_t ARCHIVE = 0x20;
}  // namespace dos_attrib

// One entry a search delivers: its index in the search's listing, and the attribute bits
// the listing tells without a stat (directory or archive, hidden).
struct SearchHit {
  uint32_t index = 0;
  uint8_t attrib = 0;
};

enum class SearchPlace { Root, SubDirectory };

// What a search of `listing` for `mask` with the search attribute `attrib` delivers, in
// order: "." and ".." first in a sub-directory, then the host's entries in byte order.
// Normal files always; hidden (dot files), system and directory entries only with their
// bit in `attrib`. Names longer than `name_max` or that no DOS path can spell are left out.
// Only entries whose kind readdir does not tell (links) are looked at now: an answer's
// read-only bit, size and time wait until someone reads them. False if the directory
// cannot be read.
bool collect_search(HostListing& listing, SearchPlace place, std::string_view mask, uint8_t attrib,
                    size_t name_max, std::vector<SearchHit>& hits);

// What a search record holds of its answer: the search and the answer's place in it. Plain
// numbers without initializers, so that a record holding them stays plain memory.
struct FoundPlace {
  uint32_t search;
  uint32_t answer;
};

// An answer as it is delivered: `name` stays valid while the search keeps its slot.
struct FoundAnswer {
  FoundPlace place{};
  std::string_view name;
  uint8_t attrib = 0;  // without the read-only bit, which needs a stat
};

// What only a stat of the answer's entry tells; all zero where it cannot be looked at.
struct FoundDetails {
  bool read_only = false;
  uint16_t time = 0;  // DOS packed, see dos_file_time.h
  uint16_t date = 0;
  int64_t size = 0;
};

class DosSearches {
 public:
  static constexpr size_t SLOTS = 8;

  // Keeps `hits` of `listing` for next() and returns its handle, never 0. With every slot
  // in use the oldest ended search is dropped, else the oldest: DOS programs abandon
  // searches without telling anyone.
  uint32_t start(std::shared_ptr<HostListing> listing, std::vector<SearchHit> hits);
  // The next entry of the search `handle`; false at its end and for a handle whose search
  // is gone.
  bool next(uint32_t handle, FoundAnswer& found);
  // What a delivered answer's entry is, looked at the first time it is asked (links
  // followed), so the same for every later question. An ended search keeps its answers
  // until a newer search takes its slot; after that, and for a place no search delivered,
  // all zero.
  FoundDetails details(FoundPlace place);

 private:
  struct Slot {
    uint32_t handle = 0;  // 0: free
    std::shared_ptr<HostListing> listing;
    std::vector<SearchHit> hits;
    size_t next = 0;
    bool ended = false;
  };
  Slot* slot_of(uint32_t handle);
  std::array<Slot, SLOTS> slots_;
  uint32_t last_handle_ = 0;
};

}  // namespace pc
