/*
 * Turns the render lines among a session's text lines into one record and back. Parsing skips
 * foreign lines, hands each render line to a parser that fills a local record and marks what it
 * has seen, and publishes that record only once all lines have passed. Writing removes the old
 * render lines and appends new ones. Both directions pick out render lines with the same test, so
 * what one ignores the other keeps.
 */
#include "last_render/render_record.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "pc/files/printable.h"

namespace last_render {

namespace {

struct RenderEndName {
  RenderEnd end;
  const char* name;
};

constexpr RenderEndName RENDER_END_NAMES[] = {
    {RenderEnd::ok, "ok"},
    {RenderEnd::failed, "failed"},
    {RenderEnd::interrupted, "interrupted"},
};

constexpr std::string_view RECORD_NAMES[] = {"render-end", "render-code", "render-scene",
                                             "render-reason"};

const char* render_end_name(RenderEnd end) {
  for (const RenderEndName& entry : RENDER_END_NAMES)
    if (entry.end == end) return entry.name;
  return "failed";
}

// A line of the record: "render-end=failed".
bool record_line(std::string_view line) {
  // Without '=' the find gives npos and the name is the whole line, so the size test below refuses
  // it: "render-end" alone is a foreign line.
  const std::string_view name = line.substr(0, line.find('='));
  return name.size() < line.size() && std::find(std::begin(RECORD_NAMES), std::end(RECORD_NAMES),
                                                name) != std::end(RECORD_NAMES);
}

// A scene or reason as one line of the file: cut to RENDER_TEXT_MAX, line breaks blanked.
std::string render_text(std::string_view text) {
  std::string line(text.substr(0, RENDER_TEXT_MAX));
  // A line break left in would split the text into two lines of the session.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

// At most nine digits, so that any count fits.
bool parse_code(std::string_view text, uint32_t& code) {
  if (text.empty() || text.size() > 9) return false;
  // from_chars stops at the first non-digit and still reports success, so without this test "12x"
  // would pass as 12.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::from_chars(text.data(), text.data() + text.size(), code).ec == std::errc{};
}

struct Seen {
  bool end = false;
  bool code = false;
  bool scene = false;
  bool reason = false;
};

// One line of the record.
bool parse_line(std::string_view name, std::string_view value, RenderRecord& record, Seen& seen,
                std::string& error) {
  // Marks a name as seen and returns true the first time; a repeat sets the error and returns
  // false, even when both values agree.
  auto once = [&](bool& flag) {
    if (flag) error = std::string(name) + " is given twice";
    bool first = !flag;
    flag = true;
    return first;
  };
  if (name == "render-end") {
    if (!once(seen.end)) return false;
    for (const RenderEndName& entry : RENDER_END_NAMES)
      if (value == entry.name) {
        record.end = entry.end;
        return true;
      }
    error = "render-end=" + pc::printable(value) + " is neither ok, failed nor interrupted";
    return false;
  }
  if (name == "render-code") {
    if (!once(seen.code)) return false;
    if (parse_code(value, record.code)) return true;
    error = "render-code=" + pc::printable(value) + " is no count";
    return false;
  }
  if (name == "render-scene") {
    if (!once(seen.scene)) return false;
    record.scene = value.substr(0, RENDER_TEXT_MAX);
    return true;
  }
  if (name == "render-reason") {
    if (!once(seen.reason)) return false;
    record.reason = value.substr(0, RENDER_TEXT_MAX);
  }
  return true;
}

}  // namespace

bool parse_render_record(const std::vector<std::string>& lines, std::optional<RenderRecord>& record,
                         std::string& error) {
  record.reset();
  RenderRecord parsed;
  Seen seen;
  for (std::string_view line : lines) {
    if (!record_line(line)) continue;
    const size_t equals = line.find('=');
    if (!parse_line(line.substr(0, equals), line.substr(equals + 1), parsed, seen, error))
      return false;
  }
  // Checked after the loop because the lines may come in any order: render-code may stand before
  // render-end.
  if ((seen.code || seen.scene || seen.reason) && !seen.end) {
    error = "a render-code, render-scene or render-reason line without render-end";
    return false;
  }
  // Without render lines the record stays empty and the result is still true, so callers must look
  // at both.
  if (seen.end) record = std::move(parsed);
  return true;
}

void put_render_record(std::vector<std::string>& lines, const std::optional<RenderRecord>& record) {
  // Erasing first keeps each name to one line at most; the new lines go to the end, behind the
  // foreign ones, whose order stays.
  std::erase_if(lines, [](const std::string& line) { return record_line(line); });
  if (!record) return;
  lines.push_back(std::string("render-end=") + render_end_name(record->end));
  lines.push_back("render-code=" + std::to_string(record->code));
  if (!record->scene.empty()) lines.push_back("render-scene=" + render_text(record->scene));
  if (!record->reason.empty()) lines.push_back("render-reason=" + render_text(record->reason));
}

}  // namespace last_render
