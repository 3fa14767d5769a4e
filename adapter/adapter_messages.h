#pragma once
// The adapter's own lines on standard error: its name, then the line, with what the line
// quotes from outside (names, switches, host replies) escaped by pc::printable.
#include <string>

namespace adapter {

inline constexpr char PROGRAM_NAME[] = "povray adapter";

void say(const std::string& line);

}  // namespace adapter
