#pragma once
// The graphics library under its BGI names: VGA 640x480 in 16 colours over the virtual
// PC's framebuffer. Coordinates are 16-bit pixels, rectangles include both corners, and
// nothing outside the screen is ever written. Outside graphics mode (before initgraph,
// after closegraph) drawing does nothing and graphresult is grNoInitGraph.
#include <cstdint>

namespace lmd {

enum graphics_drivers { DETECT = 0, VGA = 9 };
enum graphics_modes { VGAHI = 2 };

enum graphics_errors {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grFontNotFound = -8,
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

// clang-format off
enum COLORS {
  BLACK,
  BLUE,
  GREEN,
  CYAN,
  RED,
  MAGENTA,
  BROWN,
  LIGHTGRAY,
  DARKGRAY,
  LIGHTBLUE,
  LIGHTGREEN,
  LIGHTCYAN,
  LIGHTRED,
  LIGHTMAGENTA,
  YELLOW,
  WHITE,
};
// clang-format on

enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
enum text_just { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };
enum font_names {
  DEFAULT_FONT = 0,
  TRIPLEX_FONT = 1,
  SMALL_FONT = 2,
  SANS_SERIF_FONT = 3,
  GOTHIC_FONT = 4
};
enum text_directions { HORIZ_DIR = 0, VERT_DIR = 1 };

inline constexpr int MAXCOLORS = 15;

struct palettetype {
  unsigned char size;
  signed char colors[MAXCOLORS + 1];
};

// The linked-in EGAVGA driver and Gothic font, for registerbgidriver/registerbgifont.
void EGAVGA_driver();
void gothic_font();

int registerbgidriver(void (*driver)());
int registerbgifont(void (*font)());
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
void closegraph();
// The last error, then grOk again.
int graphresult();
const char* grapherrormsg(int errorcode);
// Why the host could not show graphics at the last failed initgraph ("" if it did not fail).
const char* graphics_host_error();
// Forgets registrations and settings, as at the start of a program (each test is one).
void reset_graphics_library();
// The last column and row of the VGAHI screen: what getmaxx and getmaxy answer.
inline constexpr int16_t SCREEN_RIGHT = 639;
inline constexpr int16_t SCREEN_BOTTOM = 479;
int getmaxx();
int getmaxy();
void cleardevice();

void getpalette(palettetype* palette);
void setpalette(int colornum, int color);
// Sets DAC register `colornum` (0..255) to 6-bit intensities (0..63).
void setrgbpalette(int colornum, int red, int green, int blue);

void setcolor(int color);
int getcolor();
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

void moveto(int x, int y);
int getx();
int gety();
// Draws at the current position; with LEFT_TEXT horizontal text moves it past the text.
void outtext(const char* text);
void outtextxy(int x, int y, const char* text);
// DEFAULT_FONT is 8x8 pixels times charsize (0 counts as 1). GOTHIC_FONT needs
// registerbgifont(gothic_font) first, else DEFAULT_FONT is used and graphresult is
// grFontNotFound; its size 4 (or 0) is about 40 pixels from cap top to descender, size n
// is n/4 of that, and its vertical placement is by the capitals: TOP_TEXT puts their top
// at y, CENTER_TEXT their middle, BOTTOM_TEXT the baseline. VERT_DIR turns text 90 degrees
// counter-clockwise; it reads upwards.
void settextstyle(int font, int direction, int charsize);
void settextjustify(int horiz, int vert);
int textwidth(const char* text);
// DEFAULT_FONT: 8 * charsize; GOTHIC_FONT: cap top to the bottom of the descenders.
int textheight(const char* text);

// An image is 4 bytes of header, width - 1 and height - 1 as little-endian 16-bit words,
// then the rows top to bottom, each (width + 1) / 2 bytes of two pixels, the left one in
// the high four bits. imagesize is its 16-bit byte count, or 0xFFFF when it does not fit
// one; getimage then writes nothing. Pixels off the screen are read as colour 0 and are
// not written.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

}  // namespace lmd
