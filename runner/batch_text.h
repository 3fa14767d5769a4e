#pragma once
// A batch file as text: its lines, its labels and the words of a command line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// The lines of a batch file: CR LF or LF ends them; a Ctrl-Z ends the file, as DOS's
// COPY CON wrote it.
std::vector<std::string> split_batch_lines(std::string_view text);

// The name of a label line (":LUMIDESK" gives "LUMIDESK"); none for other lines.
std::optional<std::string_view> label_of(std::string_view line);

// DOS compares labels by their first 8 characters, letters folded.
inline constexpr size_t LABEL_SIGNIFICANT = 8;
bool labels_match(std::string_view a, std::string_view b);

// The index of the line behind the first label that matches `label`.
std::optional<size_t> find_label(const std::vector<std::string>& lines, std::string_view label);

bool is_blank(char c);
std::string_view trim_left(std::string_view text);
std::string_view trim(std::string_view text);
// The first word (up to a blank), and what follows it with its blanks.
std::string_view first_word(std::string_view text);

// Arguments of a program: words separated by blanks; double quotes group blanks into one
// word and are removed, as the C run-time of DOS programs split the command tail.
std::vector<std::string> split_arguments(std::string_view text);

// Redirection and pipes, outside double quotes.
bool has_redirection(std::string_view text);

}  // namespace runner
