#pragma once
// The fields of a search record that only a stat of the entry fills: the read-only bit,
// the time, the date and the size. Each holds where its answer is, as plain numbers so that
// a record stays plain memory, and reads its value when the program reads the field: a
// program that reads only names and the directory bit makes no stat, and one that reads
// more gets what a stat at the search would have given (the entry looked at once).
#include <cstdint>

#include "pc/dos/dos_search.h"

namespace lmd {

// An answer's details; all zero for a record no search filled, or whose ended search a
// newer search pushed out of its slot.
pc::FoundDetails found_details(const pc::FoundPlace& place);

struct FoundAttribute {
  pc::FoundPlace place;
  uint8_t listed;  // the bits a listing tells: directory or archive, hidden

  // Only the bits asked for: of them only the read-only bit needs the entry's stat.
  friend int operator&(const FoundAttribute& attrib, int mask) {
    int bits = attrib.listed;
    if ((mask & pc::dos_attrib::READ_ONLY) && found_details(attrib.place).read_only)
      bits |= pc::dos_attrib::READ_ONLY;
    return bits & mask;
  }
  // The whole byte.
  operator char() const { return static_cast<char>(*this & 0xFF); }
};

struct FoundTime {
  pc::FoundPlace place;
  operator unsigned short() const { return found_details(place).time; }
};

struct FoundDate {
  pc::FoundPlace place;
  operator unsigned short() const { return found_details(place).date; }
};

struct FoundSize {
  pc::FoundPlace place;
  operator long() const { return static_cast<long>(found_details(place).size); }
};

}  // namespace lmd
