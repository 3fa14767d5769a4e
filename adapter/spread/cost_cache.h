#pragma once
// The user's cache of what renders cost, from which the adapter decides whether spreading a
// render pays: $XDG_CACHE_HOME/lumidesk/spread-costs, else ~/.cache/lumidesk/spread-costs.
// Plain text, one record a line after a header line that names the format:
//   lumidesk spread costs 2
//   scene KEY PIXELS THREADS START PARSE RADIOSITY TRACE
//   hosts KEY STRIP
//   rows KEY F1 .. F32
//   speed KEY SPEED
// KEY is 16 hex digits, a hash: of the scene's absolute path and the switches that change
// the cost of a pixel, or of a host list; no name or path is kept in the clear. The seconds
// of a scene are of its last render: POV-Ray's start, the parse (with any photon pass, which
// every strip repeats), the radiosity pretrace and the trace, with THREADS threads for
// PIXELS pixels. STRIP is what each strip of a spread render over that host list added to its
// parse and its share of the trace. A row-cost profile (rows) gives the share of the trace
// in each of 32 bands of rows from the top, summing to 1; its KEY hashes the scene's key with
// the bytes of the scene's files and the picture's shape, so a changed scene has none. A
// host's SPEED is the rays it traced a second against the mean of the hosts beside it; its
// KEY hashes its entry. Records are kept oldest first, a bounded number of each; a file of
// version 1 (without rows and speeds) is read too.
// A file that is not exactly this (garbage, cut short, another version, too big, a link, a
// file of another user) is not read, and the next write replaces it whole. No cache (no
// home, a read-only one) is never an error: nothing is read or kept.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

struct SceneCost {
  std::string key;
  long pixels = 0;
  int threads = 0;
  double start = 0;
  double parse = 0;
  double radiosity = 0;
  double trace = 0;
};

struct HostsCost {
  std::string key;
  double strip = 0;
};

constexpr size_t ROW_BANDS = 32;

struct RowProfile {
  std::string key;
  std::array<double, ROW_BANDS> bands{};  // from the top; each 0..1, summing to 1
};

struct HostSpeed {
  std::string key;
  double speed = 0;  // against the hosts measured beside it, 1 for the mean
};

struct CostRecords {
  std::vector<SceneCost> scenes;  // oldest first
  std::vector<HostsCost> hosts;
  std::vector<RowProfile> profiles;
  std::vector<HostSpeed> speeds;
};

// Newest records kept of each kind.
constexpr size_t SCENES_KEPT = 64;
constexpr size_t HOST_LISTS_KEPT = 16;
constexpr size_t PROFILES_KEPT = 32;
constexpr size_t SPEEDS_KEPT = 32;

// The cache file's path from XDG_CACHE_HOME or HOME (each only when it is a full path);
// empty when there is none.
std::string cost_cache_path();

// The records of a cache file's text; nothing when the text is not a whole file of this
// format.
std::optional<CostRecords> parse_cost_records(std::string_view text);
std::string format_cost_records(const CostRecords& records);

// Replaces the record of the same key, or adds it as the newest, dropping the oldest past
// what is kept.
void remember(CostRecords& records, SceneCost scene);
void remember(CostRecords& records, HostsCost hosts);
void remember(CostRecords& records, RowProfile profile);
void remember(CostRecords& records, HostSpeed speed);
const SceneCost* find_scene(const CostRecords& records, std::string_view key);
const HostsCost* find_hosts(const CostRecords& records, std::string_view key);
const RowProfile* find_profile(const CostRecords& records, std::string_view key);
const HostSpeed* find_speed(const CostRecords& records, std::string_view key);

// The records of the file at `path`, none when it is missing or not to be trusted.
CostRecords load_cost_records(const std::string& path);
// Writes them whole, making the cache directory (0700) where it is missing; false when it
// cannot (no home, read-only), which costs nothing but the figures.
bool save_cost_records(const std::string& path, const CostRecords& records);

}  // namespace adapter
