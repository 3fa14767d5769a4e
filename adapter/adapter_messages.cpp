/*
 * Prints a line to standard error, escaping it here so that callers pass raw text.
 */
#include "adapter/adapter_messages.h"

#include <cstdio>

#include "pc/files/printable.h"

namespace adapter {

void say(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME, pc::printable(line).c_str());
}

}  // namespace adapter
