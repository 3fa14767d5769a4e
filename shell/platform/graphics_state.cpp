/*
 * Holds the one context that the graphics calls share, and takes the library in and out of
 * graphics mode. A program registers the driver, then calls initgraph, which checks the request,
 * switches the machine over and resets palette, screen and settings. Errors go into a single
 * result code, where a later one replaces an earlier one until graphresult reads and clears it.
 * Calls that touch the screen obtain it from screen(), while setcolor, setfillstyle and moveto
 * only change the context and work in any mode.
 */
#include <array>
#include <string>
#include <utility>

#include "pc/machine.h"
#include "shell/platform/graphics.h"
#include "shell/platform/graphics_context.h"

namespace lmd {

namespace gfx {

GraphicsContext& context() {
  static GraphicsContext state;
  return state;
}

void set_result(int code) { context().result = code; }

pc::Vga* screen() {
  // machine_booted() comes first so that machine() is not asked for before there is one.
  if (pc::machine_booted() && pc::machine().in_graphics()) return &pc::machine().vga();
  set_result(grNoInitGraph);
  return nullptr;
}

}  // namespace gfx

namespace {

using gfx::context;

// BGI's messages for its error numbers.
constexpr std::array<std::pair<int, const char*>, 12> ERROR_MESSAGES = {{
    {grOk, "No error"},
    {grNoInitGraph, "(BGI) graphics not installed (use initgraph)"},
    {grNotDetected, "Graphics hardware not detected"},
    {grFileNotFound, "Device driver file not found"},
    {grInvalidDriver, "Invalid device driver file"},
    {grNoLoadMem, "Not enough memory to load driver"},
    {grFontNotFound, "Font file not found"},
    {grInvalidMode, "Invalid graphics mode for selected driver"},
    {grError, "Graphics error"},
    {grInvalidFont, "Invalid font file"},
    {grInvalidFontNum, "Invalid font number"},
    {-12, "Graphics I/O error"},
}};

// The settings initgraph starts from (BGI's graphdefaults).
void reset_settings() {
  // Registrations, the result code and the host error are left alone, so a registered driver or
  // font survives another initgraph.
  gfx::GraphicsContext& c = context();
  c.color = WHITE;
  c.fill_pattern = SOLID_FILL;
  c.fill_color = WHITE;
  c.cp_x = 0;
  c.cp_y = 0;
  c.text = gfx::TextStyle{};
}

// The failure is reported twice, in the result code and in the caller's driver variable. The
// caller must set that variable again before a retry: a leftover -3 is neither DETECT nor VGA and
// would fail as grInvalidDriver.
void fail_initgraph(int* graphdriver, int code) {
  gfx::set_result(code);
  if (graphdriver) *graphdriver = code;
}

}  // namespace

// The linked-in driver and font: only their addresses are looked at.
void EGAVGA_driver() {}
void gothic_font() {}

int registerbgidriver(void (*driver)()) {
  if (driver != EGAVGA_driver) {
    gfx::set_result(grInvalidDriver);
    return grInvalidDriver;
  }
  context().driver_registered = true;
  return VGA;
}

int registerbgifont(void (*font)()) {
  if (font != gothic_font) {
    gfx::set_result(grInvalidFont);
    return grInvalidFont;
  }
  context().gothic_registered = true;
  return GOTHIC_FONT;
}

void initgraph(int* graphdriver, int* graphmode, const char*) {
  gfx::GraphicsContext& c = context();
  c.host_error.clear();
  int driver = graphdriver ? *graphdriver : DETECT;
  // DETECT always means VGAHI and ignores the caller's mode. A named driver with a null mode
  // pointer gets -1, which fails below as grInvalidMode.
  int mode = driver == DETECT ? VGAHI : (graphmode ? *graphmode : -1);
  if (driver != DETECT && driver != VGA) return fail_initgraph(graphdriver, grInvalidDriver);
  // The machine is not touched until driver number, registration and mode have all passed.
  if (!c.driver_registered) return fail_initgraph(graphdriver, grFileNotFound);
  if (mode != VGAHI) return fail_initgraph(graphdriver, grInvalidMode);
  std::string error;
  pc::Machine& m = pc::machine();
  if (!m.enter_graphics(error)) {
    c.host_error = error;
    return fail_initgraph(graphdriver, grNotDetected);
  }
  if (graphdriver) *graphdriver = VGA;
  if (graphmode) *graphmode = VGAHI;
  // Entering the mode again starts it afresh, as a mode set does.
  m.vga().reset_palette();
  m.vga().clear();
  reset_settings();
  c.result = grOk;
}

void closegraph() {
  // Only the machine changes mode; settings and registrations stay in the context.
  if (pc::machine_booted()) pc::machine().leave_graphics();
}

int graphresult() {
  // Reading clears the code, so a caller that needs it twice must keep it.
  int code = context().result;
  context().result = grOk;
  return code;
}

const char* grapherrormsg(int errorcode) {
  for (auto [code, message] : ERROR_MESSAGES)
    if (code == errorcode) return message;
  return "Unknown graphics error";
}

// The pointer leads into the context's own string, so it should be read before the next initgraph
// or reset_graphics_library changes that string.
const char* graphics_host_error() { return context().host_error.c_str(); }

void reset_graphics_library() { context() = gfx::GraphicsContext{}; }

// The public header carries its own copy of the screen limits; the build stops if they differ from
// the machine's.
static_assert(SCREEN_RIGHT == pc::SCREEN_RIGHT && SCREEN_BOTTOM == pc::SCREEN_BOTTOM);
int getmaxx() { return SCREEN_RIGHT; }
int getmaxy() { return SCREEN_BOTTOM; }

void cleardevice() {
  pc::Vga* vga = gfx::screen();
  if (!vga) return;
  vga->clear();
  // Clearing also sends the current position home, but colours, fill and text style stay.
  context().cp_x = 0;
  context().cp_y = 0;
}

void getpalette(palettetype* palette) {
  if (!palette) return;
  pc::Vga* vga = gfx::screen();
  if (!vga) return;
  palette->size = MAXCOLORS + 1;
  for (int entry = 0; entry <= MAXCOLORS; ++entry)
    palette->colors[entry] = static_cast<signed char>(vga->palette_entry(entry));
}

void setpalette(int colornum, int color) {
  pc::Vga* vga = gfx::screen();
  if (!vga) return;
  // A value out of range is refused and the palette keeps its entry.
  if (colornum < 0 || colornum > MAXCOLORS || color < 0 || color > 63)
    return gfx::set_result(grError);
  vga->set_palette_entry(colornum, static_cast<uint8_t>(color));
}

void setrgbpalette(int colornum, int red, int green, int blue) {
  pc::Vga* vga = gfx::screen();
  if (!vga) return;
  if (colornum < 0 || colornum > 255) return gfx::set_result(grError);
  // Unlike the register number, intensities are not refused but cut to their low six bits: 64
  // becomes 0 and 255 becomes 63.
  auto six = [](int v) { return static_cast<uint8_t>(v & 63); };
  vga->set_dac(colornum, pc::Rgb6{six(red), six(green), six(blue)});
}

void setcolor(int color) { context().color = gfx::colour_number(color); }
int getcolor() { return context().color; }

void setfillstyle(int pattern, int color) {
  // A refused pattern leaves the old fill colour in place as well.
  if (pattern != EMPTY_FILL && pattern != SOLID_FILL) return gfx::set_result(grError);
  context().fill_pattern = pattern;
  context().fill_color = gfx::colour_number(color);
}

void moveto(int x, int y) {
  // The position wraps like a 16-bit int: 40000 becomes -25536.
  context().cp_x = static_cast<int16_t>(x);
  context().cp_y = static_cast<int16_t>(y);
}

int getx() { return context().cp_x; }
int gety() { return context().cp_y; }

}  // namespace lmd
