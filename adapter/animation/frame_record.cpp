/*
 * Keeps a short text file in the user's cache telling which settings the frames of each output
 * name came from. Reading is all or nothing: a text that breaks the format anywhere counts as no
 * records. Keeping a record reads the list, changes it in memory and writes it back whole, with
 * the oldest record first and the newest last.
 */
#include "adapter/animation/frame_record.h"

#include <charconv>
#include <filesystem>

#include "adapter/render_fingerprint.h"
#include "adapter/user_cache.h"

namespace adapter {

namespace {

constexpr std::string_view HEADER = "lumidesk animation frames 1";
constexpr size_t MOST_BYTES = 16 * 1024;
constexpr std::string_view FILE_NAME = "animation-frames";

bool is_key(std::string_view word) {
  if (word.size() != 16) return false;
  for (char c : word)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The number must fill the word: 12x fails, and so does the empty word between two blanks.
template <typename Number>
bool read_number(std::string_view word, Number& value) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

std::optional<FrameRecord> read_record(std::string_view line) {
  std::vector<std::string_view> words;
  // The bound takes in line.size(), so a blank at the end of the line yields an empty extra word
  // and the count check refuses the line.
  for (size_t at = 0; at <= line.size();) {
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  FrameRecord record;
  // These bounds also protect the loop that later removes the recorded frames: it goes from first
  // to last by step, and a step of 0 would never end.
  if (words.size() != 6 || !is_key(words[0]) || !is_key(words[1]) ||
      !read_number(words[2], record.digits) || !read_number(words[3], record.first) ||
      !read_number(words[4], record.last) || !read_number(words[5], record.step) ||
      record.digits < 1 || record.digits > 18 || record.step < 1 || record.last < record.first)
    return std::nullopt;
  record.key = std::string(words[0]);
  record.fingerprint = std::string(words[1]);
  return record;
}

}  // namespace

// The path is made absolute and normal, so CHESS.TGA and ./CHESS.TGA share a key. Symbolic links
// are not resolved.
std::string frame_record_key(const std::string& output) {
  std::error_code ignored;
  return stable_hash(std::filesystem::absolute(output, ignored).lexically_normal().string());
}

std::optional<std::vector<FrameRecord>> parse_frame_records(std::string_view text) {
  // A missing last newline shows a file cut short. With it checked, the search for a line's end
  // below cannot fail.
  if (text.empty() || text.back() != '\n') return std::nullopt;
  std::vector<FrameRecord> records;
  bool first = true;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (first) {
      if (line != HEADER) return std::nullopt;
      first = false;
      continue;
    }
    std::optional<FrameRecord> record = read_record(line);
    if (!record || records.size() >= FRAME_RECORDS_KEPT) return std::nullopt;
    records.push_back(std::move(*record));
  }
  return records;
}

std::string format_frame_records(const std::vector<FrameRecord>& records) {
  std::string text = std::string(HEADER) + "\n";
  for (const FrameRecord& record : records)
    text += record.key + " " + record.fingerprint + " " + std::to_string(record.digits) + " " +
            std::to_string(record.first) + " " + std::to_string(record.last) + " " +
            std::to_string(record.step) + "\n";
  return text;
}

std::optional<FrameRecord> find_frame_record(const std::string& key) {
  const std::vector<FrameRecord> records =
      parse_frame_records(read_user_cache(user_cache_path(FILE_NAME), MOST_BYTES))
          .value_or(std::vector<FrameRecord>{});
  for (const FrameRecord& record : records)
    if (record.key == key) return record;
  return std::nullopt;
}

bool keep_frame_record(const FrameRecord& record) {
  const std::string path = user_cache_path(FILE_NAME);
  std::vector<FrameRecord> records =
      parse_frame_records(read_user_cache(path, MOST_BYTES)).value_or(std::vector<FrameRecord>{});
  // Dropping the old record and adding the new one at the back also makes it the newest, so an
  // output rendered often is not pushed out.
  std::erase_if(records, [&record](const FrameRecord& old) { return old.key == record.key; });
  records.push_back(record);
  // The excess is taken from the front, where the oldest are.
  if (records.size() > FRAME_RECORDS_KEPT)
    records.erase(records.begin(), records.end() - static_cast<long>(FRAME_RECORDS_KEPT));
  return write_user_cache(path, format_frame_records(records));
}

}  // namespace adapter
