#pragma once
// Directory search (findfirst / findnext). A search collects its entries at the start and
// keeps them in one of a few slots of the machine; the program's search record holds only
// the slot's handle, so a record that outlives its search finds nothing, never freed memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class HostListing;

namespace dos_attrib {
inline constexpr uint8_t READ_ONLY = 0x01;
inline constexpr uint8_t HIDDEN = 0x02;
inline constexpr uint8_t SYSTEM = 0x04;
inline constexpr uint8_t LABEL = 0x08;
inline constexpr uint8_t DIRECTORY = 0x10;
inline constexpr uint8_t ARCHIVE = 0x20;
}  // namespace dos_attrib

struct DosFound {
  uint8_t attrib = 0;
  uint16_t time = 0;  // DOS packed, see dos_file_time.h
  uint16_t date = 0;
  int64_t size = 0;
  std::string name;  // as the host has it
};

enum class SearchPlace { Root, SubDirectory };

// What a search of the host directory `dir` for `mask` with the search attribute `attrib`
// delivers, in order: "." and ".." first in a sub-directory, then the host's entries in
// byte order. Normal files always; hidden (dot files), system and directory entries only
// with their bit in `attrib`. Names longer than `name_max` or that no DOS path can spell
// are left out. False if `dir` cannot be read.
bool collect_search(const std::string& dir, SearchPlace place, std::string_view mask,
                    uint8_t attrib, size_t name_max, std::vector<DosFound>& found);
// The same search over a listing that other searches share.
bool collect_search(HostListing& listing, SearchPlace place, std::string_view mask, uint8_t attrib,
                    size_t name_max, std::vector<DosFound>& found);

class DosSearches {
 public:
  static constexpr size_t SLOTS = 8;

  // Keeps `found` for next() and returns its handle, never 0. With every slot in use the
  // oldest search is dropped: DOS programs abandon searches without telling anyone.
  uint32_t start(std::vector<DosFound> found);
  // The next entry of the search `handle`; false at its end (the slot is then freed) and
  // for a handle whose search is gone.
  bool next(uint32_t handle, DosFound& found);

 private:
  struct Slot {
    uint32_t handle = 0;  // 0: free
    std::vector<DosFound> found;
    size_t next = 0;
  };
  std::array<Slot, SLOTS> slots_;
  uint32_t last_handle_ = 0;
};

}  // namespace pc
