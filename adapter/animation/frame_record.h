#pragma once
// Which settings the frames under an output name were rendered with, kept in the user's cache
// (user_cache.h) as `animation-frames`, one record a line after the header
// `lumidesk animation frames 1`:
//   KEY FINGERPRINT DIGITS FIRST LAST STEP
// KEY hashes the output name's absolute path, FINGERPRINT the scene, its INI and the option
// line (render_fingerprint.h); the frames were FIRST to LAST in steps of STEP, named with
// DIGITS digits. The newest 64 are kept. A render of the same settings renders only the frames
// that are missing or not whole; one of other settings first removes the frames the record
// names. Without a record every frame is rendered.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

struct FrameRecord {
  std::string key;
  std::string fingerprint;
  int digits = 1;
  long first = 0;
  long last = 0;
  long step = 1;
  bool operator==(const FrameRecord&) const = default;
};

inline constexpr size_t FRAME_RECORDS_KEPT = 64;

std::string frame_record_key(const std::string& output);

// The records of a cache file's text; none when it is not a whole file of this format.
std::optional<std::vector<FrameRecord>> parse_frame_records(std::string_view text);
std::string format_frame_records(const std::vector<FrameRecord>& records);

// From the user's cache.
std::optional<FrameRecord> find_frame_record(const std::string& key);
// Replaces the record of the same key, or adds it as the newest; false when no cache keeps it.
bool keep_frame_record(const FrameRecord& record);

}  // namespace adapter
