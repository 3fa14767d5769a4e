// Build tool: writes the 8x8 glyphs of the 256 code page 437 characters, taken from a PSF
// console font through its Unicode table, as a C++ source.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The Unicode code point of each code page 437 byte (0 for byte 0, drawn blank).
constexpr std::array<uint16_t, 256> CP437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Code points a console font may lack, with the nearest one it is likely to have.
constexpr std::array<std::pair<uint16_t, uint16_t>, 2> ALTERNATES = {{
    {0x25BA, 0x25B6},  // black right-pointing pointer -> triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer -> triangle
}};

// The scroll buttons show 0x1E and 0x1F as solid triangles; console fonts often draw
// U+25B2/U+25BC as arrows, so these two glyphs are our own.
constexpr std::array<uint8_t, 8> UP_TRIANGLE = {0x00, 0x00, 0x18, 0x3C, 0x7E, 0xFF, 0x00, 0x00};
constexpr std::array<uint8_t, 8> DOWN_TRIANGLE = {0x00, 0x00, 0xFF, 0x7E, 0x3C, 0x18, 0x00, 0x00};

// Both parsers fill this in. The width starts at 8 because PSF1 has no width field, and main
// checks it for either format.
struct Font {
  unsigned glyph_count = 0, height = 0, width = 8, bytes_per_glyph = 0;
  std::vector<uint8_t> glyphs;
  std::map<uint32_t, unsigned> glyph_of;  // code point -> glyph index
};

// The top byte is widened to unsigned before its shift, so a value of 0x80 or more does not run
// into the sign bit of an int. The caller must make sure that four bytes are there.
uint32_t read_le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// Relies on main having checked that the four header bytes exist. Glyphs are 8 pixels wide, one
// byte a row, so the height is also the glyph's size in bytes.
bool parse_psf1(const std::vector<uint8_t>& data, Font& font) {
  uint8_t mode = data[2];
  font.height = data[3];
  font.bytes_per_glyph = font.height;
  font.glyph_count = (mode & 0x01) ? 512 : 256;
  size_t table = 4 + static_cast<size_t>(font.glyph_count) * font.bytes_per_glyph;
  // A font without a Unicode table is refused, since glyphs are looked up by code point alone.
  // With 256 glyphs of 8 bytes the table starts at 4 + 2048 = 2052.
  if (data.size() < table || !(mode & 0x02)) return false;
  font.glyphs.assign(data.begin() + 4, data.begin() + table);
  unsigned glyph = 0;
  bool in_sequence = false;
  // Entries are 16-bit, so an odd byte left at the end is ignored. The glyph limit stops the walk
  // at the last glyph even if more data follows.
  for (size_t at = table; at + 1 < data.size() && glyph < font.glyph_count; at += 2) {
    uint16_t value = data[at] | (data[at + 1] << 8);
    // Each glyph's list of code points ends with this marker, so the glyph number moves on here,
    // even for a glyph with an empty list.
    if (value == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (value == 0xFFFE) {
      in_sequence = true;  // combining sequences: not single characters
    } else if (!in_sequence) {
      // emplace leaves an existing entry alone, so the first glyph that claims a code point keeps
      // it.
      font.glyph_of.emplace(value, glyph);
    }
  }
  return true;
}

// UTF-8 decoding for the PSF2 Unicode table.
bool parse_psf2(const std::vector<uint8_t>& data, Font& font) {
  // The header fields read below reach up to byte 31.
  if (data.size() < 32) return false;
  uint32_t header_size = read_le32(data, 8), flags = read_le32(data, 12);
  font.glyph_count = read_le32(data, 16);
  font.bytes_per_glyph = read_le32(data, 20);
  font.height = read_le32(data, 24);
  font.width = read_le32(data, 28);
  // The glyphs start where the header says it ends, not at a fixed 32. The count is widened before
  // multiplying so that, with a 64-bit size_t, the product cannot wrap at 32 bits.
  size_t table = header_size + static_cast<size_t>(font.glyph_count) * font.bytes_per_glyph;
  if (data.size() < table || !(flags & 1)) return false;
  font.glyphs.assign(data.begin() + header_size, data.begin() + table);
  unsigned glyph = 0;
  bool in_sequence = false;
  for (size_t at = table; at < data.size() && glyph < font.glyph_count;) {
    uint8_t lead = data[at];
    // The bytes 0xFF and 0xFE never occur in UTF-8, so they can serve as markers between the
    // characters.
    if (lead == 0xFF) {
      ++glyph;
      in_sequence = false;
      ++at;
      continue;
    }
    if (lead == 0xFE) {
      in_sequence = true;
      ++at;
      continue;
    }
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. For E2 96 B2, the lead gives 2, the next byte makes it 0x96 and the last
    // 0x25B2.
    uint32_t cp = extra == 0 ? lead : (lead & (0x3F >> extra));
    // The bound stops a character cut off by the end of the file from reading past the data.
    for (int i = 1; i <= extra && at + i < data.size(); ++i) cp = (cp << 6) | (data[at + i] & 0x3F);
    at += 1 + extra;
    // Characters inside a sequence are still decoded, because their length is needed to step over
    // them, but they are not entered in the map.
    if (!in_sequence) font.glyph_of.emplace(cp, glyph);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: psf_to_cpp FONT.psf[.gz] OUTPUT.cpp\n");
    return 2;
  }
  // gzread reads plain files as they are, so both forms work.
  std::vector<uint8_t> data;
  // A file that cannot be opened leaves data empty, so it ends in the same error message as a file
  // of the wrong format.
  if (gzFile in = gzopen(argv[1], "rb")) {
    uint8_t chunk[16384];
    int got;
    while ((got = gzread(in, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
    gzclose(in);
  }
  Font font;
  bool parsed = false;
  // The first bytes tell the two formats apart. The size test comes first so that the signature
  // and the PSF1 header can be read.
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) parsed = parse_psf1(data, font);
  if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86)
    parsed = parse_psf2(data, font);
  // The output holds eight one-byte rows for each character, so other glyph sizes are turned away
  // before the output file is created.
  if (!parsed || font.height != 8 || font.width != 8) {
    std::fprintf(stderr, "psf_to_cpp: %s is not an 8x8 PSF font with a Unicode table\n", argv[1]);
    return 1;
  }

  std::FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "// Generated by tools/fontgen/psf_to_cpp from %s.\n", argv[1]);
  std::fprintf(out, "#include \"shell/platform/fonts.h\"\n\nnamespace lmd::fonts {\n\n");
  std::fprintf(out, "const std::array<Glyph8x8, 256> BITMAP_8X8 = {{\n");
  for (int code = 0; code < 256; ++code) {
    auto found = font.glyph_of.find(CP437[code]);
    // A substitute is tried only when the font lacks the exact code point, so a proper glyph wins.
    // If the substitute is absent too, found stays at end().
    for (auto [wanted, alternate] : ALTERNATES)
      if (found == font.glyph_of.end() && CP437[code] == wanted)
        found = font.glyph_of.find(alternate);
    // A gap in printable ASCII stops the run with an error, while most other gaps only leave a
    // blank glyph and a note.
    bool required = (code >= 0x20 && code < 0x7F) || code == 0x1E || code == 0x1F;
    if (code != 0 && found == font.glyph_of.end()) {
      if (required) {
        std::fprintf(stderr, "psf_to_cpp: no glyph for U+%04X (code page 437 byte %02X)\n",
                     CP437[code], code);
        std::fclose(out);
        return 1;
      }
      std::fprintf(stderr, "psf_to_cpp: note: no glyph for U+%04X, byte %02X stays blank\n",
                   CP437[code], code);
    }
    std::fprintf(out, "    /* %02X */ {{", code);
    for (unsigned row = 0; row < 8; ++row) {
      uint8_t bits = 0;
      // The two triangles replace whatever the font holds. Byte 0 stays blank even if the font
      // maps U+0000, and a character without a glyph gets eight zero rows.
      if (code == 0x1E)
        bits = UP_TRIANGLE[row];
      else if (code == 0x1F)
        bits = DOWN_TRIANGLE[row];
      else if (code != 0 && found != font.glyph_of.end())
        bits = font.glyphs[found->second * font.bytes_per_glyph + row];
      std::fprintf(out, "0x%02X%s", bits, row < 7 ? ", " : "");
    }
    std::fprintf(out, "}},\n");
  }
  std::fprintf(out, "}};\n\n}  // namespace lmd::fonts\n");
  // Buffered text may reach the file only on closing, so a full disk can first show up here and
  // has to decide the exit status.
  return std::fclose(out) == 0 ? 0 : 1;
}
