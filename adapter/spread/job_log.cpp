/*
 * Turns the text GNU parallel leaves behind into facts about its jobs, keeping no state between
 * calls. The job log is cut into lines and fields, and a line becomes a record only when its
 * numbers can be read; a job is then looked up in those records by its number. The search for
 * ssh's words is separate and works on a job's standard error.
 */
#include "adapter/spread/job_log.h"

#include <array>
#include <charconv>

namespace adapter {

namespace {

// Keeps empty fields, so a field's position stays its column: "a\t\tb" gives "a", "" and "b". The
// parts are views into `line` and last no longer than its text.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (true) {
    size_t end = line.find('\t', at);
    parts.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// Skips leading spaces, which from_chars does not do itself. Text after the digits is ignored.
bool number(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end != text.data();
}

}  // namespace

std::vector<JobRecord> parse_job_log(std::string_view text) {
  std::vector<JobRecord> records;
  size_t at = 0;
  while (true) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    std::vector<std::string_view> parts = fields(text.substr(at, end - at));
    at = end + 1;
    JobRecord record;
    if (parts.size() < 8 || !number(parts[0], record.seq) || !number(parts[6], record.exit_value) ||
        !number(parts[7], record.signal))
      continue;  // the header, or a line that is not a job's
    record.host = std::string(parts[1]);
    records.push_back(record);
  }
  return records;
}

// The result points into `records`, so it holds only while that vector is unchanged.
const JobRecord* record_of(const std::vector<JobRecord>& records, int seq) {
  const JobRecord* last = nullptr;
  for (const JobRecord& record : records)
    if (record.seq == seq) last = &record;
  return last;
}

std::string what_ssh_said(std::string_view errors) {
  // How ssh's own messages begin; the job's program (rsync, POV-Ray) says other things.
  constexpr std::array<std::string_view, 10> SSH_SAYS{"ssh: ",
                                                      "Connection ",
                                                      "Timeout, server ",
                                                      "client_loop: ",
                                                      "kex_exchange_identification: ",
                                                      "Permission denied",
                                                      "Host key ",
                                                      "Received disconnect",
                                                      "packet_write_wait: ",
                                                      "mux_client"};
  std::string_view said;
  while (!errors.empty()) {
    const size_t end = errors.find('\n');
    std::string_view line = errors.substr(0, end);
    // Without the check for a last line that has no newline, npos + 1 would wrap to 0, nothing
    // would be removed and the loop would never end.
    errors.remove_prefix(end == std::string_view::npos ? errors.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    for (std::string_view start : SSH_SAYS)
      if (line.substr(0, start.size()) == start) said = line;
  }
  constexpr size_t LONGEST = 200;
  return std::string(said.substr(0, LONGEST));
}

}  // namespace adapter
