// The start screen of the built lmd as a screenshot (script step `shot`), compared with
// the layout by colour number: bevels, title boxes of the captions, the option groups'
// buttons, the list box's children, the fields, the logo, the texts and the drive group.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

// A 64x64 logo whose file rows 0..31 are colour 1 on the left half and 2 on the right,
// rows 32..63 colours 3 and 6; drawn bottom-up, so row 0 is the lowest line.
void write_logo(const fs::path& path) {
  std::string bytes(118, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  for (int row = 0; row < 64; ++row) {
    char left = row < 32 ? 0x11 : 0x33;
    char right = row < 32 ? 0x22 : 0x66;
    bytes.append(16, left);
    bytes.append(16, right);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Pixel {
  int x, y;
  uint8_t colour;
  const char* what;
};

// Colour numbers: 0 black, 3 cyan, 5 magenta, 7 light grey, 8 dark grey, 14 yellow, 15 white.
constexpr Pixel LAYOUT[] = {
    {0, 0, 15, "background: white top left"},
    {0, 478, 15, "background: white left edge"},
    {0, 479, 0, "background: black bottom"},
    {639, 0, 0, "background: black right"},
    {1, 1, 7, "background: grey inner line"},
    {638, 478, 0, "background: second shadow line"},
    {3, 3, 8, "background: face"},
    {6, 6, 15, "title bar: white corner"},
    {631, 33, 0, "title bar: black corner"},
    {630, 32, 5, "title bar: the face covers the inner bevel line"},
    {7, 7, 5, "title bar: the face reaches the edge"},
    {250, 19, 5, "title bar: left of the label"},
    {390, 19, 5, "title bar: right of the label"},
    {202, 38, 15, "upper panel"},
    {468, 178, 0, "upper panel"},
    {210, 170, 8, "upper panel: face"},
    {303, 68, 15, "scene field"},
    {455, 89, 0, "scene field"},
    {304, 69, 7, "scene field: flat face"},
    {450, 85, 7, "scene field: face right of the text"},
    {280, 68, 15, "I button"},
    {300, 89, 0, "I button"},
    {282, 70, 7, "I button: face"},
    {303, 96, 15, "output field"},
    {455, 116, 0, "output field"},
    {280, 96, 15, "O button"},
    {300, 116, 0, "O button"},
    {230, 125, 15, "root button"},
    {250, 144, 0, "root button"},
    {230, 146, 15, "parent button"},
    {250, 165, 0, "parent button"},
    {6, 180, 15, "lower panel"},
    {468, 470, 0, "lower panel"},
    {10, 460, 8, "lower panel: face"},
    {470, 38, 15, "right panel"},
    {632, 470, 0, "right panel"},
    {475, 460, 8, "right panel: face"},
    {520, 178, 15, "logo button"},
    {588, 246, 0, "logo button"},
    {521, 179, 7, "logo button: face around the picture"},
    {522, 243, 1, "logo: first file row, left"},
    {585, 243, 2, "logo: first file row, right"},
    {522, 212, 1, "logo: row 31"},
    {522, 211, 3, "logo: row 32"},
    {585, 180, 6, "logo: last file row, right"},
    {490, 260, 15, "render button"},
    {618, 318, 0, "render button"},
    {495, 265, 7, "render button: face"},
    {490, 330, 15, "preview button"},
    {618, 388, 0, "preview button"},
    {490, 400, 15, "exit button"},
    {618, 456, 0, "exit button"},
    // Option groups: buttons of cell height 12, 15, 10, 12 and 14, their gaps on the frame.
    {320, 210, 15, "Antialiasing 1"},
    {335, 222, 0, "Antialiasing 1"},
    {327, 216, 7, "Antialiasing 1: face"},
    {327, 224, 8, "Antialiasing: gap"},
    {320, 258, 15, "Antialiasing 4"},
    {335, 270, 0, "Antialiasing 4"},
    {30, 275, 15, "Resolution 1"},
    {45, 290, 0, "Resolution 1"},
    {30, 291, 15, "Resolution 2: one pixel below"},
    {45, 370, 0, "Resolution 6"},
    {30, 355, 15, "Resolution 6"},
    {150, 210, 15, "Show 1"},
    {165, 220, 0, "Show 1"},
    {157, 223, 8, "Show: gap"},
    {150, 290, 15, "Show 6"},
    {165, 300, 0, "Show 6"},
    {320, 310, 15, "Output 1"},
    {335, 322, 0, "Output 1"},
    {335, 370, 0, "Output 4"},
    {150, 340, 15, "Display 1"},
    {165, 354, 0, "Display 1"},
    {150, 356, 15, "Display 2"},
    {165, 370, 0, "Display 2"},
    // Caption frames: a black outline, broken by the title box.
    {310, 250, 0, "Antialiasing frame: left"},
    {450, 250, 0, "Antialiasing frame: right"},
    {380, 280, 0, "Antialiasing frame: bottom"},
    {312, 190, 0, "Antialiasing frame: top, before the title box"},
    {315, 190, 8, "Antialiasing: title box"},
    {420, 190, 0, "Antialiasing frame: top, after the title box"},
    {22, 190, 0, "Resolution frame"},
    {25, 190, 8, "Resolution: title box"},
    {115, 190, 0, "Resolution frame"},
    {20, 300, 0, "Resolution frame: left"},
    {130, 300, 0, "Resolution frame: right"},
    {142, 190, 0, "Show frame"},
    {145, 190, 8, "Show: title box"},
    {190, 190, 0, "Show frame"},
    {300, 250, 0, "Show frame: right"},
    {312, 290, 0, "Output frame"},
    {315, 290, 8, "Output: title box"},
    {370, 290, 0, "Output frame"},
    {142, 320, 0, "Display frame"},
    {145, 320, 8, "Display: title box"},
    {210, 320, 0, "Display frame"},
    {200, 380, 0, "Display frame: bottom"},
    {135, 250, 8, "between the frames"},
    // Width and height: fields and buttons inside the resolution frame.
    {47, 210, 15, "width field"},
    {110, 225, 0, "width field"},
    {30, 210, 15, "X button"},
    {45, 225, 0, "X button"},
    {47, 235, 15, "height field"},
    {110, 250, 0, "height field"},
    {30, 235, 15, "Y button"},
    {45, 250, 0, "Y button"},
    // The scene list and its children.
    {6, 38, 15, "list box"},
    {200, 178, 0, "list box"},
    {10, 174, 8, "list box: face"},
    {44, 46, 0, "row area: sunken, black top left"},
    {192, 170, 15, "row area: white bottom right"},
    {45, 47, 3, "row area: flat cyan face"},
    {188, 50, 15, "row 1: the cursor, white"},
    {188, 70, 3, "row 2"},
    {188, 160, 3, "below the last item"},
    {16, 100, 0, "trough: sunken left edge"},
    {36, 100, 15, "trough: right edge"},
    {26, 100, 8, "trough: face"},
    {16, 48, 15, "up button"},
    {36, 63, 0, "up button"},
    {22, 52, 7, "up button: face"},
    {16, 155, 15, "down button"},
    {36, 170, 0, "down button"},
    {22, 159, 7, "down button: face"},
    // Drive group: A: and C: in cells 19 wide, 26 apart.
    {280, 125, 15, "drive A:"},
    {299, 165, 0, "drive A:"},
    {283, 130, 7, "drive A: face"},
    {302, 145, 8, "between the drives"},
    {306, 125, 15, "drive C:"},
    {325, 165, 0, "drive C:"},
    {340, 145, 8, "no third drive"},
    // Path display: no edge, dark grey.
    {280, 45, 8, "path display"},
    {455, 60, 8, "path display"},
};

// The smallest box around the pixels of `colour` in a region.
struct Box {
  int left = 9999, top = 9999, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

Box ink(const lmd_test::IndexedPng& png, int x1, int y1, int x2, int y2, uint8_t colour) {
  Box box;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (png.index(x, y) == colour) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "ink (" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom
             << ")";
}

// Text in the 8x8 font: the cells of its characters, as the layout puts them.
struct Text {
  const char* what;
  int x1, y1, x2, y2;  // where to look
  uint8_t colour;
  int left, top, right, bottom;  // the character cells; right < 0: no ink at all
};

// A label's shadow is one pixel down and right of its face; an engraved label (the small
// buttons, the drives) is drawn in its text colour with the white line under it.
constexpr Text TEXTS[] = {
    {"title, white", 8, 8, 629, 31, 15, 258, 15, 377, 22},
    {"title, shadow", 8, 8, 629, 31, 0, 259, 16, 378, 23},
    {"scene field *.POV", 305, 70, 453, 87, 0, 307, 74, 346, 81},
    {"output field *.TGA", 305, 98, 453, 114, 0, 307, 102, 346, 109},
    {"path C:\\WORK", 281, 46, 454, 59, 0, 284, 48, 339, 55},
    {"Antialiasing caption", 315, 186, 413, 194, 0, 317, 186, 412, 193},
    {"Resolution caption", 25, 186, 107, 194, 0, 27, 186, 106, 193},
    {"label None", 340, 211, 400, 221, 15, 343, 212, 374, 219},
    {"label 1024x768", 50, 357, 130, 369, 15, 53, 358, 116, 365},
    {"render label", 495, 265, 613, 313, 15, 514, 285, 593, 292},
    {"exit label", 495, 405, 613, 451, 15, 522, 424, 585, 431},
    {"drive A:", 282, 127, 297, 163, 0, 281, 141, 296, 148},
    {"maker line", 475, 114, 628, 124, 0, 498, 116, 601, 123},
    {"version line", 475, 125, 628, 135, 0, 506, 126, 593, 133},
    {"the empty width field", 49, 212, 108, 223, 0, 0, 0, -1, -1},
    {"the empty height field", 49, 237, 108, 248, 0, 0, 0, -1, -1},
};

// The ink lies in the cells and reaches from the first character to the last.
bool fits(const Box& box, const Text& t) {
  return !box.empty() && box.left >= t.left && box.left <= t.left + 2 && box.right <= t.right &&
         box.right >= t.right - 3 && box.top >= t.top && box.top <= t.top + 1 &&
         box.bottom <= t.bottom && box.bottom >= t.top + 4;
}

TEST(StartScreenEndToEndTest, TheScreenshotMatchesTheLayout) {
  lmd_test::ShellRunner shell{"start_screen"};
  for (const char* scene : {"CHESS.POV", "GLASS.POV"}) lmd_test::put_file(shell.work() / scene);
  write_logo(shell.work() / "BILD.BMP");
  fs::path shot = shell.root() / "start.png";
  lmd_test::ChildOutcome run = shell.run("shot " + shot.string() + "\nkey Esc\n");
  ASSERT_TRUE(run.exited(0)) << run;
  lmd_test::IndexedPng png;
  std::string error;
  ASSERT_TRUE(lmd_test::read_indexed_png(shot.string(), png, error)) << error;
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);

  for (const Pixel& p : LAYOUT)
    EXPECT_EQ(png.index(p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";

  for (const Text& t : TEXTS) {
    Box box = ink(png, t.x1, t.y1, t.x2, t.y2, t.colour);
    if (t.right < 0)
      EXPECT_TRUE(box.empty()) << t.what << ": " << box;
    else
      EXPECT_TRUE(fits(box, t)) << t.what << ": " << box << " in the cells (" << t.left << ", "
                                << t.top << ")-(" << t.right << ", " << t.bottom << ")";
  }

  // Which of a label's two colours lies on top, inside the button's one-pixel edge: an
  // engraved label in black over a white line, a plain one in white over a black shadow.
  struct Label {
    const char* what;
    int x1, y1, x2, y2;
    bool engraved;
  };
  const Label labels[] = {
      {"I", 281, 69, 299, 88, true},          {"O", 281, 97, 299, 115, true},
      {"root \\", 231, 126, 249, 143, true},  {"parent ..", 231, 147, 249, 164, true},
      {"X", 31, 211, 44, 224, true},          {"Y", 31, 236, 44, 249, true},
      {"drive A:", 281, 126, 298, 164, true}, {"title", 7, 7, 630, 32, false},
      {"render", 491, 261, 617, 317, false},  {"preview", 491, 331, 617, 387, false},
      {"exit", 491, 401, 617, 455, false},
  };
  for (const Label& l : labels) {
    Box white = ink(png, l.x1, l.y1, l.x2, l.y2, 15);
    Box black = ink(png, l.x1, l.y1, l.x2, l.y2, 0);
    const Box& top = l.engraved ? black : white;
    const Box& under = l.engraved ? white : black;
    ASSERT_FALSE(top.empty()) << l.what;
    EXPECT_EQ(under.right - top.right, 1) << l.what << ": " << top << " over " << under;
    EXPECT_EQ(under.bottom - top.bottom, 1) << l.what << ": " << top << " over " << under;
  }

  // "Tandor" in the stroked font, centred on (550, 70), over a black copy 5 pixels right
  // and down of it.
  Box yellow = ink(png, 475, 40, 628, 112, 14);
  Box black = ink(png, 475, 40, 628, 112, 0);
  EXPECT_NEAR((yellow.left + yellow.right) / 2, 550, 3) << yellow;
  EXPECT_NEAR((yellow.top + yellow.bottom) / 2, 70, 4) << yellow;
  EXPECT_GT(yellow.right - yellow.left, 100) << yellow;
  EXPECT_EQ(black.right - yellow.right, 5) << black << " against " << yellow;
  EXPECT_EQ(black.bottom - yellow.bottom, 5) << black << " against " << yellow;

  // No group and no drive shows a selection: red is nowhere.
  EXPECT_EQ(std::count(png.indices.begin(), png.indices.end(), 4), 0);
}

}  // namespace
