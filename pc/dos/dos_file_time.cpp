/*
 * Breaks a host time into local calendar fields and packs them into DOS's two 16-bit words, once
 * the local year alone has decided whether it is clamped.
 */
#include "pc/dos/dos_file_time.h"

namespace pc {

namespace {

constexpr int FIRST_YEAR = 1980;
constexpr int LAST_YEAR = 2107;

DosFileTime pack(int year, int month, int day, int hour, int minute, int second) {
  DosFileTime packed;
  // The odd second is lost: 12:34:57 packs as 12 << 11 | 34 << 5 | 28 and reads back as 12:34:56.
  packed.time = static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
  packed.date = static_cast<uint16_t>((year - FIRST_YEAR) << 9 | month << 5 | day);
  return packed;
}

}  // namespace

DosFileTime dos_file_time(std::time_t when) {
  std::tm local{};
  if (!localtime_r(&when, &local)) return pack(FIRST_YEAR, 1, 1, 0, 0, 0);
  int year = local.tm_year + 1900;
  if (year < FIRST_YEAR) return pack(FIRST_YEAR, 1, 1, 0, 0, 0);
  if (year > LAST_YEAR) return pack(LAST_YEAR, 12, 31, 23, 59, 58);
  // A leap second (60) still fits the five bits as 30.
  return pack(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace pc
