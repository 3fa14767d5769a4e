#pragma once
// The framed title in the bytes of code page 437, and how the console shows them.
#include <string>
#include <string_view>

namespace setup {

enum class ConsoleCharset {
  Cp437,  // bytes go out as they are
  Utf8,   // box characters go out as their Unicode forms
};

// The three title lines, each ended by "\n", in code page 437.
std::string title_frame();

// `cp437` as the console shows it: unchanged, or on a UTF-8 console with each box
// character of the title as its Unicode character.
std::string console_text(std::string_view cp437, ConsoleCharset charset);

// The character set of the locale the environment selects (LC_ALL, LC_CTYPE, LANG).
ConsoleCharset console_charset();

}  // namespace setup
