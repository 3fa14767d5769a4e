/*
 * Builds the title as code page 437 bytes and turns it into what the terminal can show. The frame
 * has one form only; console_text swaps its six box bytes for UTF-8 sequences when console_charset
 * has found a UTF-8 locale.
 */
#include "setup/console_text.h"

#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstring>

namespace setup {

namespace {

// Margin, title and margin must add up to this: 14 + 21 + 14 = 49, else the right border is out of
// line.
constexpr int FRAME_WIDTH = 49;
constexpr int TITLE_MARGIN = 14;

struct BoxCharacter {
  unsigned char cp437;
  const char* utf8;
};

// Code page 437 box drawing, double lines.
constexpr std::array<BoxCharacter, 6> BOX_CHARACTERS = {{
    {0xC9, "\u2554"},  // top left
    {0xCD, "\u2550"},  // horizontal
    {0xBB, "\u2557"},  // top right
    {0xBA, "\u2551"},  // vertical
    {0xC8, "\u255A"},  // bottom left
    {0xBC, "\u255D"},  // bottom right
}};

}  // namespace

std::string title_frame() {
  std::string horizontal(FRAME_WIDTH, '\xCD');
  std::string margin(TITLE_MARGIN, ' ');
  std::string frame;
  frame += " \xC9" + horizontal + "\xBB\n";
  frame += " \xBA" + margin + "Tandor-LUMIDESK Setup" + margin + "\xBA\n";
  frame += " \xC8" + horizontal + "\xBC\n";
  return frame;
}

std::string console_text(std::string_view cp437, ConsoleCharset charset) {
  if (charset == ConsoleCharset::Cp437) return std::string(cp437);
  std::string shown;
  for (char c : cp437) {
    const char* replacement = nullptr;
    // The cast matters where char is signed: there byte 0xC9 is negative and would match no entry.
    for (const BoxCharacter& box : BOX_CHARACTERS)
      if (static_cast<unsigned char>(c) == box.cp437) replacement = box.utf8;
    if (replacement)
      shown += replacement;
    else
      shown += c;
  }
  return shown;
}

ConsoleCharset console_charset() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  bool utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  // Put back only after the comparison, since a later setlocale may overwrite the string
  // nl_langinfo returned.
  std::setlocale(LC_CTYPE, "C");
  return utf8 ? ConsoleCharset::Utf8 : ConsoleCharset::Cp437;
}

}  // namespace setup
