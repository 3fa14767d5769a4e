/*
 * Turns the text of the spread-cost cache into lists of records and back. Reading splits each line
 * at blanks and tries it against one record reader after another, and a single line that none
 * accepts rejects the whole text. Both parsed and newly measured records enter the lists through
 * remember, which keeps one record per key, newest last, up to a fixed number. Since remember
 * first formats a record and reads it back, the line_of and read_record of a kind must change
 * together.
 */
#include "adapter/spread/cost_cache.h"

#include <charconv>
#include <cmath>

#include "adapter/user_cache.h"

namespace adapter {

namespace {

constexpr std::string_view HEADER = "lumidesk spread costs 2";
// The format before row profiles and host speeds, read as it stands.
constexpr std::string_view FIRST_HEADER = "lumidesk spread costs 1";
// Far more than the records kept take; a bigger file is not ours.
constexpr size_t MOST_BYTES = 32 * 1024;
// Seconds beyond this (over 4 months) are not a measurement.
constexpr double MOST_SECONDS = 1e7;

// Uppercase hex digits are refused, so a key has one spelling and can be compared as plain text.
bool is_key(std::string_view word) {
  if (word.size() != 16) return false;
  for (char c : word)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The words of a line split at single blanks; an empty word makes the line bad.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t begin = 0;
  // The loop runs one step past the last character so that the final word is pushed too. An empty
  // line thus gives one empty word and "a  b" gives three words, which no record reader accepts.
  for (size_t at = 0; at <= line.size(); ++at)
    if (at == line.size() || line[at] == ' ') {
      words.push_back(line.substr(begin, at - begin));
      begin = at + 1;
    }
  return words;
}

bool read_seconds(std::string_view word, double& value) {
  auto [end, error] =
      std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
  // Checking `end` refuses trailing characters, as in "1.5x". from_chars also parses "inf" and
  // "nan", hence the isfinite test.
  return error == std::errc{} && end == word.data() + word.size() && std::isfinite(value) &&
         value >= 0 && value <= MOST_SECONDS;
}

// Number is deduced from both `value` and `most`, so the bound must have exactly the field's type:
// a long for pixels, an int for threads. Zero is refused, so a SceneCost with its default counts
// is never kept.
template <typename Number>
bool read_count(std::string_view word, Number& value, Number most) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size() && value > 0 && value <= most;
}

// On false the record may be half filled, so callers use it only after true. The same holds for
// the other overloads.
bool read_record(const std::vector<std::string_view>& words, SceneCost& scene) {
  if (words.size() != 8 || words[0] != "scene" || !is_key(words[1])) return false;
  scene.key = std::string(words[1]);
  return read_count(words[2], scene.pixels, 1L << 32) &&
         read_count(words[3], scene.threads, 4096) && read_seconds(words[4], scene.start) &&
         read_seconds(words[5], scene.parse) && read_seconds(words[6], scene.radiosity) &&
         read_seconds(words[7], scene.trace);
}

bool read_record(const std::vector<std::string_view>& words, HostsCost& hosts) {
  if (words.size() != 3 || words[0] != "hosts" || !is_key(words[1])) return false;
  hosts.key = std::string(words[1]);
  return read_seconds(words[2], hosts.strip);
}

// A share of the trace, or a speed against the mean of the hosts: a few is the most.
bool read_ratio(std::string_view word, double& value, double most) {
  return read_seconds(word, value) && value <= most;
}

// The bands of a row profile must add up to the whole trace, within the rounding of their
// four decimals; another sum is a damaged record.
constexpr double PROFILE_SUM_SLACK = 0.01;
// A host 1000 times the mean of those beside it is no measurement.
constexpr double MOST_SPEED = 1000;

bool read_record(const std::vector<std::string_view>& words, RowProfile& profile) {
  if (words.size() != 2 + ROW_BANDS || words[0] != "rows" || !is_key(words[1])) return false;
  profile.key = std::string(words[1]);
  double sum = 0;
  for (size_t i = 0; i < ROW_BANDS; ++i) {
    if (!read_ratio(words[2 + i], profile.bands[i], 1)) return false;
    sum += profile.bands[i];
  }
  // Rounding to four decimals moves a band by at most 0.00005, so 32 bands shift the sum by at
  // most 0.0016, well within the slack.
  return std::abs(sum - 1) <= PROFILE_SUM_SLACK;
}

bool read_record(const std::vector<std::string_view>& words, HostSpeed& speed) {
  if (words.size() != 3 || words[0] != "speed" || !is_key(words[1])) return false;
  speed.key = std::string(words[1]);
  // Zero is refused after rounding too: a speed of 0.00004 is written as "0.0000" and so is not
  // kept.
  return read_ratio(words[2], speed.speed, MOST_SPEED) && speed.speed > 0;
}

std::string seconds_text(double value) {
  char text[32];
  // The largest figure the readers accept, 10000000.0000, takes 13 characters, so it fits the
  // buffer.
  auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  return error == std::errc{} ? std::string(text, end) : "0";
}

std::string line_of(const SceneCost& scene) {
  return "scene " + scene.key + " " + std::to_string(scene.pixels) + " " +
         std::to_string(scene.threads) + " " + seconds_text(scene.start) + " " +
         seconds_text(scene.parse) + " " + seconds_text(scene.radiosity) + " " +
         seconds_text(scene.trace);
}

std::string line_of(const HostsCost& hosts) {
  return "hosts " + hosts.key + " " + seconds_text(hosts.strip);
}

std::string line_of(const RowProfile& profile) {
  std::string line = "rows " + profile.key;
  for (double band : profile.bands) line.append(" ").append(seconds_text(band));
  return line;
}

std::string line_of(const HostSpeed& speed) {
  return "speed " + speed.key + " " + seconds_text(speed.speed);
}

// A record that would not read back (a figure out of bounds) is not kept: it would make the
// whole file unreadable.
template <typename Record>
void remember_in(std::vector<Record>& list, Record record, size_t kept) {
  Record back;
  // `back` serves only as the test; the record stored is the caller's, with its unrounded figures.
  // A refused record leaves an older one with the same key in place.
  if (!read_record(words_of(line_of(record)), back)) return;
  // Erasing before appending makes an updated record the newest, so it is the last to be dropped.
  // This must come before the move below, as the lambda reads the key of `record`.
  std::erase_if(list, [&record](const Record& old) { return old.key == record.key; });
  list.push_back(std::move(record));
  // With 64 kept and 65 in the list, this erases from the start up to 64 before the end, which is
  // the one oldest record.
  if (list.size() > kept) list.erase(list.begin(), list.end() - static_cast<long>(kept));
}

template <typename Record>
const Record* find_in(const std::vector<Record>& list, std::string_view key) {
  // The pointer returned points into the vector, so it holds only until that list is next changed.
  for (const Record& record : list)
    if (record.key == key) return &record;
  return nullptr;
}

}  // namespace

std::string cost_cache_path() { return user_cache_path("spread-costs"); }

std::optional<CostRecords> parse_cost_records(std::string_view text) {
  // The final newline shows that the last line is whole, and it guarantees that each find below
  // succeeds, so `end + 1` never passes the end of the text.
  if (text.size() > MOST_BYTES || text.empty() || text.back() != '\n') return std::nullopt;
  CostRecords records;
  bool first = true, version_one = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (first) {
      version_one = line == FIRST_HEADER;
      if (line != HEADER && !version_one) return std::nullopt;
      first = false;
      continue;
    }
    const std::vector<std::string_view> words = words_of(line);
    SceneCost scene;
    HostsCost hosts;
    RowProfile profile;
    HostSpeed speed;
    // The first word differs for each kind, so at most one reader accepts a line. Adding through
    // remember keeps the file's order as age, and of two lines with the same key the later wins. A
    // rows or speed line under the version 1 header rejects the text.
    if (read_record(words, scene))
      remember(records, std::move(scene));
    else if (read_record(words, hosts))
      remember(records, std::move(hosts));
    else if (!version_one && read_record(words, profile))
      remember(records, std::move(profile));
    else if (!version_one && read_record(words, speed))
      remember(records, std::move(speed));
    else
      return std::nullopt;
  }
  return records;
}

// The current header is written whatever version was read, so saving turns a version 1 file into
// version 2. Lists go out oldest first, the order in which parsing rebuilds their age.
std::string format_cost_records(const CostRecords& records) {
  std::string text = std::string(HEADER) + "\n";
  for (const SceneCost& scene : records.scenes) text += line_of(scene) + "\n";
  for (const HostsCost& hosts : records.hosts) text += line_of(hosts) + "\n";
  for (const RowProfile& profile : records.profiles) text += line_of(profile) + "\n";
  for (const HostSpeed& speed : records.speeds) text += line_of(speed) + "\n";
  return text;
}

void remember(CostRecords& records, SceneCost scene) {
  remember_in(records.scenes, std::move(scene), SCENES_KEPT);
}

void remember(CostRecords& records, HostsCost hosts) {
  remember_in(records.hosts, std::move(hosts), HOST_LISTS_KEPT);
}

void remember(CostRecords& records, RowProfile profile) {
  remember_in(records.profiles, std::move(profile), PROFILES_KEPT);
}

void remember(CostRecords& records, HostSpeed speed) {
  remember_in(records.speeds, std::move(speed), SPEEDS_KEPT);
}

const RowProfile* find_profile(const CostRecords& records, std::string_view key) {
  return find_in(records.profiles, key);
}

const HostSpeed* find_speed(const CostRecords& records, std::string_view key) {
  return find_in(records.speeds, key);
}

const SceneCost* find_scene(const CostRecords& records, std::string_view key) {
  return find_in(records.scenes, key);
}

const HostsCost* find_hosts(const CostRecords& records, std::string_view key) {
  return find_in(records.hosts, key);
}

// An empty text is rejected like a damaged one, and both give empty lists here, so callers need no
// error path.
CostRecords load_cost_records(const std::string& path) {
  return parse_cost_records(read_user_cache(path, MOST_BYTES)).value_or(CostRecords{});
}

bool save_cost_records(const std::string& path, const CostRecords& records) {
  return write_user_cache(path, format_cost_records(records));
}

}  // namespace adapter
