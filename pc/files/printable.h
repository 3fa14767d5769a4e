#pragma once
// Outside text quoted in a message: what a file or a variable holds must not reach the
// terminal as control codes.
#include <string>
#include <string_view>

namespace pc {

// `text` with every byte below 32 or above 126 written as \xNN (two lower-case hex
// digits); an ESC becomes "\x1b". Printable ASCII, the backslash included, is unchanged.
std::string printable(std::string_view text);

}  // namespace pc
