#pragma once
// The graphics library under its BGI names: VGA 640x480 in 16 colours over the virtual
// PC's framebuffer. Coordinates are 16-bit pixels, rectangles include both corners, and
// nothing outside the screen is ever written.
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
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -13,
  grInvalidFontNum = -14,
};

enum COLORS {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
  DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE,
};

enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };
enum text_just { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };
enum font_names { DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2, SANS_SERIF_FONT = 3, GOTHIC_FONT = 4 };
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
int graphresult();
const char* grapherrormsg(int errorcode);
int getmaxx();
int getmaxy();
void cleardevice();

void getpalette(palettetype* palette);
void setpalette(int colornum, int color);
// Sets DAC register `colornum` to 6-bit intensities (0..63).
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
void settextstyle(int font, int direction, int charsize);
void settextjustify(int horiz, int vert);
int textwidth(const char* text);
int textheight(const char* text);

// A 16-bit byte count; 0xFFFF when the area does not fit a 64 KB block.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

}  // namespace lmd
