/*
 * Reads console input byte by byte and cuts it into blank-delimited words for fixed-size buffers.
 */
#include "setup/answer_reader.h"

namespace setup {

namespace {

bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool read_word(std::FILE* in, char* field, size_t capacity) {
  if (capacity == 0) return false;
  field[0] = '\0';
  int c = std::fgetc(in);
  while (c != EOF && is_blank(c)) c = std::fgetc(in);
  if (c == EOF) return false;
  size_t length = 0;
  while (c != EOF && !is_blank(c)) {
    // One byte stays free for the NUL: with capacity 4, "ABCDE" is stored as "ABC".
    if (length + 1 < capacity) field[length++] = static_cast<char>(c);
    c = std::fgetc(in);
  }
  field[length] = '\0';
  if (c != EOF) std::ungetc(c, in);
  return true;
}

}  // namespace setup
