/*
 * Carries the state of the DOS drives, their current directories and the current drive, through a
 * small text file of NAME=VALUE lines, along with facts the drives don't know, such as a script
 * count and an option file. Loading reads the text, parses it into a fresh session and applies
 * that to the drives; saving captures the drives, takes the other facts over from the file as it
 * stands, then formats and replaces it. Start-up first places the drives by a host directory and
 * then lays the session over that, so a session that fails to load still leaves a usable position.
 */
#include "pc/dos/dos_session.h"

#include <cstring>

#include "pc/dos/dos_path.h"
#include "pc/files/host_file.h"
#include "pc/files/host_file_writer.h"
#include "pc/files/printable.h"
#include "pc/files/working_directory.h"

namespace pc {

namespace {

// 'text' in quotes, built by appending: GCC 12 misreads "x" + std::string as an
// overlapping copy (-Wrestrict).
std::string quoted(std::string_view text) {
  std::string result(1, '\'');
  result.append(printable(text)).push_back('\'');
  return result;
}

// Either case is taken: "c" and "C" both give 2. `drive` is untouched on failure.
bool drive_letter(std::string_view text, int& drive) {
  if (text.size() != 1) return false;
  char letter = dos_fold(text[0]);
  if (letter < 'A' || letter > 'Z') return false;
  drive = letter - 'A';
  return true;
}

// Checks the text alone; whether the directory exists is left to restore_directory. The drive must
// be left out, since the line's name already gives it.
bool valid_directory(std::string_view text) {
  DosPathText path;
  if (!parse_dos_path(text, path) || path.drive >= 0 || !path.absolute) return false;
  // The leading separator is not counted, so "\" has length 0 and the longest text accepted is 65
  // characters.
  if (text.size() - 1 > DOS_DIR_MAX) return false;
  for (std::string_view part : path.parts)
    if (part == "." || part == "..") return false;
  return true;
}

// Nine digits at most keep the value at 999999999 or below, so the 32-bit sum cannot overflow.
// "12" runs 1, then 1 * 10 + 2 = 12. `count` is written only on success.
bool parse_count(std::string_view text, uint32_t& count) {
  if (text.empty() || text.size() > 9) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  count = value;
  return true;
}

// What a file has given so far: each of these at most once.
struct Seen {
  bool current = false;
  bool scripts = false;
  bool option_file = false;
  bool option_round = false;
};

// The shape of a name this file may come to hold: "render-end", not "C" nor garbage.
bool other_name(std::string_view name) {
  // Single characters are left for the drive lines.
  if (name.size() < 2) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// Handles one line after the header. The split is at the first '=', so a value may itself contain
// that character.
bool parse_line(std::string_view line, DosSession& session, Seen& seen, std::string& error) {
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    error = "expected NAME=VALUE, got '" + printable(line) + "'";
    return false;
  }
  std::string_view name = line.substr(0, equals);
  std::string_view value = line.substr(equals + 1);
  bool& has_current = seen.current;
  bool& has_scripts = seen.scripts;
  int drive = 0;
  if (name == "current") {
    if (has_current || !drive_letter(value, drive)) {
      error = has_current ? "the current drive is given twice"
                          : "current=" + std::string(value) + " is no drive letter";
      return false;
    }
    session.current_drive = drive;
    has_current = true;
    return true;
  }
  if (name == "option-file") {
    if (seen.option_file) {
      error = "option-file is given twice";
      return false;
    }
    // An empty value is stored as an empty string, which stays distinct from having no such line
    // at all.
    session.option_file = std::string(value);
    seen.option_file = true;
    return true;
  }
  if (name == "option-round") {
    if (seen.option_round || (value != "render" && value != "preview")) {
      error = seen.option_round
                  ? "option-round is given twice"
                  : "option-round=" + printable(value) + " is neither render nor preview";
      return false;
    }
    session.option_round = value == "render" ? OptionRound::render : OptionRound::preview;
    seen.option_round = true;
    return true;
  }
  if (name == "scripts") {
    if (has_scripts || !parse_count(value, session.scripts_played)) {
      error = has_scripts ? "the script count is given twice"
                          : "scripts=" + std::string(value) + " is no count";
      return false;
    }
    has_scripts = true;
    return true;
  }
  // Must come after the known names: "current" or "scripts" has this shape too and would be stored
  // here unread. The whole line is kept so that a later save can write it back; repeats are
  // allowed.
  if (other_name(name)) {
    session.other_lines.emplace_back(line);
    return true;
  }
  if (!drive_letter(name, drive)) {
    error = quoted(name) + " is no drive letter";
    return false;
  }
  // The optional doubles as the mark that a drive was seen, which is why Seen has no member for
  // it. "C=" and "c=" count as the same drive.
  if (session.directories[drive] || !valid_directory(value)) {
    error = session.directories[drive] ? std::string(name) + ": is given twice"
                                       : quoted(value) + " is no DOS directory";
    return false;
  }
  session.directories[drive] = std::string(value);
  return true;
}

}  // namespace

// Fills a local session and moves it out at the end, so a bad line leaves the caller's `session`
// as it was.
bool parse_dos_session(std::string_view text, DosSession& session, std::string& error) {
  DosSession parsed;
  Seen seen;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    // Lines ending in CR LF read the same as those ending in LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Tested before blank lines are skipped, so the header must stand on the very first line.
    if (number == 1) {
      if (line != SESSION_HEADER) {
        error = std::string("the first line is not '") + SESSION_HEADER + "'";
        return false;
      }
      continue;
    }
    if (line.empty()) continue;
    if (!parse_line(line, parsed, seen, error)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  if (number == 0 || !seen.current) {
    error = number == 0 ? "the file is empty" : "no current= line";
    return false;
  }
  session = std::move(parsed);
  return true;
}

// The counterpart of parse_dos_session. A script count of zero gets no line, nor does a drive
// without a directory.
std::string format_dos_session(const DosSession& session) {
  std::string text = std::string(SESSION_HEADER) + "\n";
  text += "current=";
  text += static_cast<char>('A' + session.current_drive);
  text += '\n';
  if (session.scripts_played > 0)
    text += "scripts=" + std::to_string(session.scripts_played) + '\n';
  // A line that does not fit one line of the file is left out.
  for (const std::string& line : session.other_lines)
    if (line.find_first_of("\r\n") == std::string::npos) text.append(line) += '\n';
  // A path with a line break cannot stand in its line: then no file counts as written.
  if (const std::optional<std::string>& option_file = session.option_file)
    text.append("option-file=")
        .append(option_file->find_first_of("\r\n") == std::string::npos ? *option_file : "") +=
        '\n';
  // A round describes an option file, so it is dropped when there is none or its path was empty.
  if (session.option_round && session.option_file && !session.option_file->empty())
    text.append("option-round=")
        .append(*session.option_round == OptionRound::render ? "render" : "preview") += '\n';
  for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
    if (!session.directories[drive]) continue;
    text += static_cast<char>('A' + drive);
    text += '=' + *session.directories[drive] + '\n';
  }
  return text;
}

// Uses the stored components, so no disk is touched and no critical error is raised. DIR and SUB
// become "\DIR\SUB", a root "\".
DosSession capture_dos_session(const DosDrives& drives) {
  DosSession session;
  session.current_drive = drives.current_drive();
  for (int drive = 0; drive < DRIVE_COUNT; ++drive)
    if (drives.present(drive))
      session.directories[drive] =
          std::string("\\").append(join_dos_components(drives.directory_components(drive)));
  return session;
}

bool apply_dos_session(const DosSession& session, DosDrives& drives,
                       std::vector<std::string>& notes, std::string& error) {
  // Checked before anything is changed: on false the drives are exactly as they were, which
  // start_dos_drives relies on.
  if (!drives.present(session.current_drive)) {
    error = std::string("its current drive ") + static_cast<char>('A' + session.current_drive) +
            ": does not exist here";
    return false;
  }
  for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
    if (!drives.present(drive)) continue;
    // A drive the session doesn't mention goes to its root rather than keeping its directory.
    std::string directory = session.directories[drive].value_or("\\");
    if (!drives.restore_directory(drive, directory)) {
      notes.push_back(std::string("the session's ") + static_cast<char>('A' + drive) + ":" +
                      directory + " is gone; the drive starts at its root");
      drives.restore_directory(drive, "\\");
    }
  }
  drives.select_drive(session.current_drive);
  return true;
}

bool read_dos_session(const std::string& file, DosSession& session, std::string& error) {
  std::string text;
  return read_host_file(file, text, error) && parse_dos_session(text, session, error);
}

bool load_dos_session(const std::string& file, DosDrives& drives, std::vector<std::string>& notes,
                      std::string& error) {
  DosSession session;
  if (!read_dos_session(file, session, error)) return false;
  return apply_dos_session(session, drives, notes, error);
}

namespace {

// The drives supply the current drive and directories; the rest comes from the existing file,
// which therefore has to be read before it is replaced. An unreadable or malformed file is no
// error here, so a first save works.
DosSession session_kept_from(const std::string& file, const DosDrives& drives) {
  DosSession session = capture_dos_session(drives);
  DosSession before;
  std::string ignored;
  if (read_dos_session(file, before, ignored)) {
    session.scripts_played = before.scripts_played;
    session.option_file = std::move(before.option_file);
    session.option_round = before.option_round;
    session.other_lines = std::move(before.other_lines);
  }
  return session;
}

}  // namespace

bool save_dos_session(const std::string& file, const DosDrives& drives, std::string& error) {
  return write_dos_session(file, session_kept_from(file, drives), error);
}

bool save_program_session(const std::string& file, const DosDrives& drives,
                          const std::string& option_file, std::optional<OptionRound> round,
                          std::string& error) {
  DosSession session = session_kept_from(file, drives);
  session.option_file = option_file;
  // Replaces the round taken over from the file even when `round` is empty, so an old round never
  // stays beside a new option file.
  session.option_round = option_file.empty() ? std::nullopt : round;
  return write_dos_session(file, session, error);
}

bool write_dos_session(const std::string& file, const DosSession& session, std::string& error) {
  // The session lives in lmdbat's private temporary directory: a crash loses nothing of
  // the user's, so it is not synced.
  int failure = replace_host_file(file, format_dos_session(session),
                                  {HostFileSync::Unsynced, ReadOnlyFile::Replaced});
  // `failure` is an errno value, 0 for success.
  if (failure != 0) error = "cannot write " + file + ": " + std::strerror(failure);
  return failure == 0;
}

void start_dos_drives(DosDrives& drives, const std::string& start_dir,
                      const std::string& session_file, std::vector<std::string>& notes) {
  std::string host_dir = start_dir.empty() ? working_directory() : start_dir;
  // Reached when the working directory cannot be determined.
  if (host_dir.empty()) host_dir.assign(1, '/');
  // Held back because a session that loads sets every present drive anew, making remarks about the
  // host directory pointless. They are passed on when there is no session or it fails.
  std::vector<std::string> start_notes;
  drives.start_in_host_directory(host_dir, start_notes);
  if (session_file.empty()) {
    notes.insert(notes.end(), start_notes.begin(), start_notes.end());
    return;
  }
  std::string error;
  if (!load_dos_session(session_file, drives, notes, error)) {
    notes.insert(notes.end(), start_notes.begin(), start_notes.end());
    // The failed load changed no drive, so this reports the position taken from the host
    // directory.
    int drive = drives.current_drive();
    notes.push_back(std::string(SESSION_VARIABLE) + ": " + printable(session_file) + ": " + error +
                    "; starting in " + dos_full_path(drive, drives.directory_components(drive)));
  }
}

}  // namespace pc
