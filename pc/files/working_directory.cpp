/*
 * Lets getcwd() allocate a buffer of the needed size, which is freed after copying.
 */
#include "pc/files/working_directory.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace pc {

std::string working_directory() {
  std::unique_ptr<char, decltype(&std::free)> name(::getcwd(nullptr, 0), &std::free);
  return name ? std::string(name.get()) : std::string();
}

}  // namespace pc
