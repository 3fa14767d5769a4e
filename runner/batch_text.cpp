/*
 * Cuts the text of a batch file into lines, and lines into labels, words and arguments. The
 * trimming functions, first_word and label_of return views into the caller's text, which must
 * outlive them; split_batch_lines and split_arguments return copies. find_label goes through
 * label_of and labels_match line by line.
 */
#include "runner/batch_text.h"

#include "pc/dos/dos_path.h"

namespace runner {

namespace {

constexpr char CTRL_Z = 0x1A;

}  // namespace

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_left(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view trim(std::string_view text) {
  text = trim_left(text);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view first_word(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && !is_blank(text[end])) ++end;
  return text.substr(0, end);
}

std::vector<std::string> split_batch_lines(std::string_view text) {
  // Cut before splitting, so a Ctrl-Z in mid-line still leaves the part before it as the last
  // line.
  if (size_t eof = text.find(CTRL_Z); eof != std::string_view::npos) text = text.substr(0, eof);
  std::vector<std::string> lines;
  // "a\r\n\r\nb\r\n" gives "a", "" and "b": blank lines count, but the final line end adds none.
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

std::optional<std::string_view> label_of(std::string_view line) {
  line = trim_left(line);
  if (line.empty() || line.front() != ':') return std::nullopt;
  // A bare ":" is a label with an empty name, not nullopt.
  return first_word(trim_left(line.substr(1)));
}

bool labels_match(std::string_view a, std::string_view b) {
  return pc::dos_names_equal(a.substr(0, LABEL_SIGNIFICANT), b.substr(0, LABEL_SIGNIFICANT));
}

// A label on the last line gives lines.size(), so check the index before reading a line.
std::optional<size_t> find_label(const std::vector<std::string>& lines, std::string_view label) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (std::optional<std::string_view> name = label_of(lines[i]);
        name && labels_match(*name, label))
      return i + 1;
  return std::nullopt;
}

std::vector<std::string> split_arguments(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (true) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string word;
    bool quoted = false;
    // a"b c"d becomes the one word ab cd, "" an empty word; an unclosed quote runs to the end.
    for (; i < text.size() && (quoted || !is_blank(text[i])); ++i) {
      if (text[i] == '"')
        quoted = !quoted;
      else
        word.push_back(text[i]);
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool has_redirection(std::string_view text) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '<' || c == '>' || c == '|')) return true;
  }
  return false;
}

}  // namespace runner
