// The built-in commands of the batch runner.
#include <charconv>

#include "runner/batch_runner.h"
#include "runner/batch_text.h"

namespace runner {

namespace {

// `text` starts with the word `word`, letters folded.
bool starts_with_word(std::string_view text, std::string_view word) {
  // The word must end the text or have a blank behind it, so "NOT exist" starts with NOT while
  // "NOTE==x" does not.
  return text.size() >= word.size() && pc::dos_names_equal(text.substr(0, word.size()), word) &&
         (text.size() == word.size() || is_blank(text[word.size()]));
}

std::string_view unquoted(std::string_view text) {
  // Both quotes must be there. The size test keeps a lone quote, which is front and back at once,
  // from making the length size() - 2 wrap around.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

// Drives count from 0, so 'C' gives 2. The letter is not checked here: a caller asks
// drives_.present() before it relies on the result.
int drive_of_letter(char letter) { return pc::dos_fold(letter) - 'A'; }

bool ends_name(char c) {
  return is_blank(c) || std::string_view(".\\/:;,=+\"[]").find(c) != std::string_view::npos;
}

}  // namespace

// REM's text is never run; the command behind IF's condition is checked when it runs.
const BatchRunner::Builtin BatchRunner::BUILTINS[] = {
    {"REM", &BatchRunner::rem_command, Redirection::Unchecked},
    {"ECHO", &BatchRunner::echo_command, Redirection::Refused},
    {"GOTO", &BatchRunner::goto_command, Redirection::Refused},
    {"IF", &BatchRunner::if_command, Redirection::Unchecked},
    {"SET", &BatchRunner::set_command, Redirection::Refused},
    {"CD", &BatchRunner::cd_command, Redirection::Refused},
    {"CHDIR", &BatchRunner::cd_command, Redirection::Refused},
    {"CALL", &BatchRunner::call_command, Redirection::Refused},
    {"SHIFT", &BatchRunner::shift_command, Redirection::Refused},
    {"PATH", &BatchRunner::path_command, Redirection::Refused},
};

// DOS took the name up to the first character that cannot be part of it, so "echo." and
// "cd.." and "cd\" are commands with their arguments.
const BatchRunner::Builtin* BatchRunner::builtin_of(std::string_view command) {
  for (const Builtin& builtin : BUILTINS) {
    size_t n = builtin.name.size();
    if (command.size() < n || !pc::dos_names_equal(command.substr(0, n), builtin.name)) continue;
    // The character behind the name decides: "cd.." is CD because '.' ends a name, but "setup" is
    // not SET, since 'u' could belong to a longer one.
    if (command.size() > n && !ends_name(command[n])) continue;
    return &builtin;
  }
  return nullptr;
}

void BatchRunner::rem_command(std::string_view) {}

// Runs through the same execute() as the command behind IF, but with true where if_command passes
// false.
void BatchRunner::call_command(std::string_view rest) { execute(rest, true); }

void BatchRunner::drive_line(char letter) {
  int drive = drive_of_letter(letter);
  if (!drives_.present(drive)) {
    say("Invalid drive specification");
    return;
  }
  drives_.select_drive(drive);
}

// "echo" alone tells the state; "echo on" and "echo off" set it; otherwise the text behind
// the one character that ends the word ECHO is shown, so "echo." gives an empty line.
void BatchRunner::echo_command(std::string_view rest) {
  if (trim(rest).empty()) {
    say(echo_ ? "ECHO is on" : "ECHO is off");
    return;
  }
  // `rest` still begins with the character that ended the word, and the test above made sure it is
  // not empty. Only that one is dropped: "echo   hi" keeps two of its three blanks.
  std::string_view text = rest.substr(1);
  // ON and OFF count as switches only behind a blank; "echo.on" shows the text "on".
  if (is_blank(rest.front())) {
    std::string_view word = trim(text);
    if (pc::dos_names_equal(word, "ON") || pc::dos_names_equal(word, "OFF")) {
      echo_ = pc::dos_names_equal(word, "ON");
      return;
    }
  }
  say(text);
}

void BatchRunner::cd_command(std::string_view rest) {
  std::string_view target = unquoted(trim(rest));
  int drive = drives_.current_drive();
  // "cd d:" only asks for D's current directory. The emptied target leads into the branch that
  // shows it, and the current drive stays as it was.
  if (target.size() == 2 && target[1] == ':') {
    drive = drive_of_letter(target[0]);
    target = {};
  }
  if (target.empty()) {
    if (!drives_.present(drive)) {
      say("Invalid drive specification");
      return;
    }
    if (std::optional<std::string> directory = drives_.current_directory(drive)) say(*directory);
    return;
  }
  if (drives_.change_directory(target)) return;
  switch (drives_.last_error()) {
    case pc::DosError::InvalidDrive:
      say("Invalid drive specification");
      break;
    case pc::DosError::FailOnCriticalError:
      break;  // the critical error said it
    default:
      say("Invalid directory");
      break;
  }
}

void BatchRunner::set_command(std::string_view rest) {
  std::string_view text = trim_left(rest);
  if (trim(text).empty()) {
    for (const auto& [name, value] : env_.variables()) say(name + "=" + value);
    return;
  }
  size_t equals = text.find('=');
  // A name is required before the sign, so "=x" is refused just like text without one.
  if (equals == std::string_view::npos || equals == 0) {
    say("Syntax error");
    return;
  }
  // The first '=' divides: "A=B=C" gives A the value "B=C". Blanks around the sign are passed on
  // as part of the name or value.
  env_.set(text.substr(0, equals), text.substr(equals + 1));
}

void BatchRunner::path_command(std::string_view rest) {
  std::string_view text = trim(rest);
  if (text.empty()) {
    std::optional<std::string> path = env_.get("PATH");
    say(path ? "PATH=" + *path : "No Path");
    return;
  }
  // "path=C:\DOS" and "path C:\DOS" set the same value; a lone ";" sets an empty one.
  if (text.front() == '=') text = trim_left(text.substr(1));
  env_.set("PATH", text == ";" ? std::string_view{} : text);
}

// if [not] errorlevel N command | if [not] exist FILE command | if [not] A==B command
void BatchRunner::if_command(std::string_view rest) {
  std::string_view text = trim_left(rest);
  bool negate = starts_with_word(text, "NOT");
  if (negate) text = trim_left(text.substr(3));
  bool condition = false;
  std::string_view command;
  if (starts_with_word(text, "ERRORLEVEL")) {
    text = trim_left(text.substr(10));
    std::string_view number = first_word(text);
    unsigned level = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), level);
    // The whole word must be a number that fits: "2x", "-1" and a value too large for unsigned are
    // syntax errors.
    if (number.empty() || error != std::errc{} || end != number.data() + number.size()) {
      say("Syntax error");
      return;
    }
    // True from the given level upward: after exit code 3, "errorlevel 2" holds and "errorlevel 4"
    // does not.
    condition = errorlevel_ >= level;
    command = text.substr(number.size());
  } else if (starts_with_word(text, "EXIST")) {
    text = trim_left(text.substr(5));
    std::string_view file = first_word(text);
    condition = !file.empty() && file_exists(file);
    command = text.substr(file.size());
  } else {
    size_t equals = text.find("==");
    std::string_view left = equals == std::string_view::npos ? "" : trim(text.substr(0, equals));
    // An empty left side also stands for a missing "==", so past this test `equals` is a real
    // position and equals + 2 cannot overflow.
    if (left.empty() || left.find_first_of(" \t") != std::string_view::npos) {
      say("Syntax error");
      return;
    }
    std::string_view after = trim_left(text.substr(equals + 2));
    std::string_view right = first_word(after);
    // Unlike the keywords, the two sides are compared with case: "a==A" is false.
    condition = left == right;
    command = after.substr(right.size());
  }
  // Checked before the condition is used, so a missing command is reported even when the condition
  // is false.
  if (trim(command).empty()) {
    say("Syntax error");
    return;
  }
  // NOT turns the result round: the command runs when exactly one of `condition` and `negate` is
  // true.
  if (condition != negate) execute(command, false);
}

bool BatchRunner::file_exists(std::string_view pattern) {
  // DOS's device NUL is in every directory: "DIR\NUL" exists where DIR is a directory.
  size_t base = pattern.find_last_of("\\/:");
  base = base == std::string_view::npos ? 0 : base + 1;
  // The name is cut at its first dot, so "NUL.TXT" counts as the device too. Without a dot the
  // count is still large enough for substr to take the rest.
  std::string_view device = pattern.substr(base, pattern.find('.', base) - base);
  if (pc::dos_names_equal(device, "NUL")) {
    std::string_view dir = pattern.substr(0, base);
    // "DIR\" becomes "DIR", but "\" and "C:\" keep their separator, because without it they would
    // no longer name the root.
    if (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') && dir[dir.size() - 2] != ':')
      dir.remove_suffix(1);
    return drives_.host_path(dir.empty() ? std::string_view(".") : dir, pc::PathUse::Directory)
        .has_value();
  }
  pc::FoundAnswer found;
  return drives_.find_first(pattern, 0, SIZE_MAX, found);
}

void BatchRunner::goto_command(std::string_view rest) {
  std::string_view label = trim_left(rest);
  if (!label.empty() && label.front() == ':') label.remove_prefix(1);
  label = first_word(label);
  if (frames_.empty()) return;
  std::optional<size_t> target =
      label.empty() ? std::nullopt : find_label(frames_.back().lines, label);
  // A missing label, or none given, ends only the batch file on top of the stack; frames below it
  // stay.
  if (!target) {
    say("Label not found");
    frames_.pop_back();
    return;
  }
  frames_.back().next = *target;
}

void BatchRunner::shift_command(std::string_view) {
  // The later arguments move down one place; with none left, SHIFT does nothing.
  if (!frames_.empty() && !frames_.back().arguments.empty())
    frames_.back().arguments.erase(frames_.back().arguments.begin());
}

}  // namespace runner
