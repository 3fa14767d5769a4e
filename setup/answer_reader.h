#pragma once
// One answer of the dialog: a word read from the console.
#include <cstddef>
#include <cstdio>

namespace setup {

// Skips white space and line ends, then stores the word up to the next white space (which
// stays unread) into `field`, NUL-terminated, at most `capacity` - 1 bytes of it. The rest
// of a longer word is read and dropped, so it cannot answer the next question. False when
// the input ends before a word begins.
bool read_word(std::FILE* in, char* field, size_t capacity);

}  // namespace setup
