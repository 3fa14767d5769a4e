#pragma once
// Bounded copies into the shell's fixed text buffers: a text too long for its buffer is
// cut, and the buffer always ends with a NUL.
#include <cstddef>
#include <cstring>

namespace lmd {

inline void copy_text(char* buffer, size_t size, const char* text) {
  if (size == 0) return;
  size_t length = std::strlen(text);
  if (length > size - 1) length = size - 1;
  std::memmove(buffer, text, length);
  buffer[length] = '\0';
}

inline void append_text(char* buffer, size_t size, const char* text) {
  const void* end = std::memchr(buffer, '\0', size);
  if (!end) return;
  size_t used = static_cast<const char*>(end) - buffer;
  copy_text(buffer + used, size - used, text);
}

template <size_t N>
void copy_text(char (&buffer)[N], const char* text) {
  copy_text(buffer, N, text);
}

template <size_t N>
void append_text(char (&buffer)[N], const char* text) {
  append_text(buffer, N, text);
}

}  // namespace lmd
