// Any bytes as the cost cache file: the reader never reads or writes out of bounds, keeps
// no more records than it may, and what it takes is written back as a file it reads again
// to the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adapter/spread/cost_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<adapter::CostRecords> records = adapter::parse_cost_records(text);
  if (!records) return 0;
  if (records->scenes.size() > adapter::SCENES_KEPT ||
      records->hosts.size() > adapter::HOST_LISTS_KEPT ||
      records->profiles.size() > adapter::PROFILES_KEPT ||
      records->speeds.size() > adapter::SPEEDS_KEPT)
    __builtin_trap();
  const std::string written = adapter::format_cost_records(*records);
  const std::optional<adapter::CostRecords> again = adapter::parse_cost_records(written);
  if (!again || adapter::format_cost_records(*again) != written) __builtin_trap();
  return 0;
}
