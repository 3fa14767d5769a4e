/*
 * Turns script text into a list of steps, or into the first error and its line number.
 * parse_input_script cuts the text into lines, takes the command word off each and hands the
 * remainder to a LineParser, which fills one ScriptStep. Inside the parser an empty string means
 * success and any other string is the error message. The views point into the caller's text; only
 * what a step or an error stores is copied.
 */
#include "pc/script/input_script.h"

#include <charconv>
#include <optional>

#include "pc/files/printable.h"

namespace pc {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits off the first word of `rest`.
std::string_view next_word(std::string_view& rest) {
  // Leading blanks go first, so an empty word means that nothing is left on the line.
  rest = trim(rest);
  size_t end = rest.find_first_of(" \t");
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  return word;
}

std::optional<int> parse_int(std::string_view word, int lowest, int highest) {
  int value = 0;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars stops at the first character that is no digit, so the end check is what refuses
  // "12x". A number too large for int arrives as an error.
  if (error != std::errc{} || end != word.data() + word.size() || word.empty()) return std::nullopt;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

std::optional<MouseButton> parse_button(std::string_view word) {
  if (word == "left") return MouseButton::Left;
  if (word == "right") return MouseButton::Right;
  if (word == "middle") return MouseButton::Middle;
  return std::nullopt;
}

// Serves one line: each method eats words off the front of rest_, so arguments must be read in the
// order they are written.
class LineParser {
 public:
  LineParser(std::string_view rest, ScriptStep& step) : rest_(rest), step_(step) {}

  std::string parse(std::string_view command) {
    if (command == "key") return parse_key_chord();
    if (command == "down" || command == "up") {
      step_.kind = command == "down" ? StepKind::Down : StepKind::Up;
      auto key = key_by_name(next_word(rest_));
      if (!key) return "unknown key";
      step_.key = *key;
      return finish();
    }
    if (command == "type") {
      step_.kind = StepKind::Type;
      // Only the one separating blank goes: after "type" and two blanks, the second blank is typed
      // as a space.
      if (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t')) rest_.remove_prefix(1);
      step_.text = std::string(rest_);
      // Checking here reports an untypable character, such as a tab, with its line before any step
      // is played.
      for (char c : step_.text)
        if (!key_for_character(c))
          return "no key types the character '" + printable(std::string_view(&c, 1)) + "'";
      return {};
    }
    if (command == "move") return parse_position(StepKind::Move);
    if (command == "click") return parse_position(StepKind::Click);
    if (command == "dblclick") return parse_position(StepKind::DoubleClick);
    if (command == "press" || command == "release") {
      auto button = parse_button(next_word(rest_));
      if (!button) return "expected left, right or middle";
      step_.button = *button;
      return parse_position(command == "press" ? StepKind::Press : StepKind::Release);
    }
    if (command == "wait") {
      step_.kind = StepKind::Wait;
      auto ticks = parse_int(next_word(rest_), 0, 1000000);
      if (!ticks) return "expected a number of ticks";
      step_.ticks = static_cast<uint32_t>(*ticks);
      return finish();
    }
    if (command == "shot") {
      step_.kind = StepKind::Shot;
      step_.text = std::string(trim(rest_));
      if (step_.text.empty()) return "expected a file name";
      return {};
    }
    return "unknown step '" + printable(command) + "'";
  }

 private:
  std::string parse_key_chord() {
    step_.kind = StepKind::Key;
    std::string_view chord = next_word(rest_);
    if (chord.empty()) return "expected a key name";
    // "Ctrl+Alt+Delete" goes round three times: Ctrl and Alt become modifiers in that order, and
    // Delete, with no plus after it, becomes the key. "Ctrl+" leaves an empty name, which is
    // refused as unknown.
    while (true) {
      size_t plus = chord.find('+');
      // A lone "+" after a modifier is not a key name this language has.
      std::string_view name = chord.substr(0, plus);
      auto key = key_by_name(name);
      if (!key) return "unknown key '" + printable(name) + "'";
      if (plus == std::string_view::npos) {
        step_.key = *key;
        break;
      }
      step_.modifiers.push_back(*key);
      chord.remove_prefix(plus + 1);
    }
    return finish();
  }

  std::string parse_position(StepKind kind) {
    step_.kind = kind;
    // Both coordinates must fit a signed 16-bit number.
    auto x = parse_int(next_word(rest_), -32768, 32767);
    auto y = parse_int(next_word(rest_), -32768, 32767);
    if (!x || !y) return "expected X and Y";
    step_.x = *x;
    step_.y = *y;
    return finish();
  }

  std::string finish() {
    // Left-over words are an error, so "click 10 20 30" is refused instead of losing its 30.
    if (!trim(rest_).empty()) return "unexpected '" + printable(trim(rest_)) + "'";
    return {};
  }

  std::string_view rest_;
  ScriptStep& step_;
};

}  // namespace

ScriptParse parse_input_script(std::string_view text) {
  ScriptParse result;
  int line_number = 0;
  // Empty text still goes round once, as a single blank line that yields no step.
  while (!text.empty() || line_number == 0) {
    ++line_number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

    std::string_view content = trim(line);
    if (content.empty() || content.front() == '#') {
      if (text.empty()) break;
      continue;
    }
    // A comment may follow a step, except in `type`, whose text is the rest of the line.
    std::string_view rest = content;
    std::string_view command = next_word(rest);
    if (command == "type") {
      // The text is the rest of the raw line, trailing blanks included.
      std::string_view raw = line;
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      // Only blanks can stand before the command, so the first "type" found is the command itself,
      // even when the text to be typed contains that word.
      rest = raw.substr(raw.find("type") + 4);
    } else {
      // The cut falls at the first # wherever it stands, so "shot a#1" names the file "a".
      size_t hash = rest.find('#');
      if (hash != std::string_view::npos) rest = rest.substr(0, hash);
    }
    ScriptStep step;
    step.line = line_number;
    std::string error = LineParser(rest, step).parse(command);
    if (!error.empty()) {
      // A script with an error yields no steps at all, so the good lines before it cannot be
      // played by themselves.
      result.steps.clear();
      result.error_line = line_number;
      result.error = std::move(error);
      return result;
    }
    result.steps.push_back(std::move(step));
    if (text.empty()) break;
  }
  return result;
}

}  // namespace pc
