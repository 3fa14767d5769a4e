#pragma once
// DOS's packed file time and date, in local time: time = hours << 11 | minutes << 5 |
// seconds / 2, date = (year - 1980) << 9 | month << 5 | day. Times outside 1980..2107
// are clamped to the first or last moment DOS can store.
#include <cstdint>
#include <ctime>

namespace pc {

struct DosFileTime {
  uint16_t time = 0;
  uint16_t date = 0;
};

DosFileTime dos_file_time(std::time_t when);

}  // namespace pc
