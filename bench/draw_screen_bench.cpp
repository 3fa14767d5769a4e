// How long a main screen's worth of drawing takes: bevelled panels, frames and 100 labels.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "shell/platform/graphics.h"

namespace {

using namespace lmd;

struct Box {
  int x1, y1, x2, y2;
};

// Panels and buttons roughly where the main screen has them.
constexpr Box PANELS[] = {
    {0, 0, 639, 479},     {6, 6, 631, 33},      {202, 38, 468, 178},  {303, 68, 455, 89},
    {280, 68, 300, 89},   {303, 96, 455, 116},  {280, 96, 300, 116},  {230, 125, 250, 144},
    {230, 146, 250, 165}, {6, 180, 468, 470},   {470, 38, 632, 470},  {520, 178, 588, 246},
    {490, 260, 618, 318}, {490, 330, 618, 388}, {490, 400, 618, 456}, {47, 210, 110, 225},
    {30, 210, 45, 225},   {47, 235, 110, 250},  {30, 235, 45, 250},   {6, 38, 200, 178},
};

constexpr Box FRAMES[] = {{310, 190, 450, 280},
                          {20, 190, 130, 380},
                          {140, 190, 300, 310},
                          {310, 290, 450, 380},
                          {140, 320, 300, 380}};

// A panel as the toolkit draws it: one bar and the eight lines of its bevel.
void panel(const Box& b) {
  // The bar goes first, because it fills the whole box and would wipe out bevel lines drawn before
  // it.
  setfillstyle(SOLID_FILL, LIGHTGRAY);
  bar(b.x1, b.y1, b.x2, b.y2);
  setcolor(BLACK);
  line(b.x1, b.y2, b.x2, b.y2);
  line(b.x2, b.y2, b.x2, b.y1);
  line(b.x1 + 1, b.y2 - 1, b.x2 - 1, b.y2 - 1);
  line(b.x2 - 1, b.y2 - 1, b.x2 - 1, b.y1 + 1);
  setcolor(WHITE);
  // The white edges stop one pixel short, at y2 - 1 and x2 - 1, so the corners (x1, y2) and (x2,
  // y1) stay black.
  line(b.x1, b.y2 - 1, b.x1, b.y1);
  line(b.x1, b.y1, b.x2 - 1, b.y1);
  setcolor(LIGHTGRAY);
  // The bar already left these pixels light gray, so the two lines change nothing on the screen
  // but count in the drawing time.
  line(b.x1 + 1, b.y2 - 2, b.x1 + 1, b.y1 + 1);
  line(b.x1 + 1, b.y1 + 1, b.x2 - 2, b.y1 + 1);
}

void draw_screen() {
  // The first panel covers the whole screen, so it must stay first: it wipes the previous round's
  // picture and the later panels lie on top of it.
  for (const Box& b : PANELS) panel(b);  // 20 x 9 calls
  for (const Box& f : FRAMES) {
    for (int inset = 0; inset < 4; ++inset) {  // 20 rectangles
      setcolor(inset);
      rectangle(f.x1 + inset, f.y1 + inset, f.x2 - inset, f.y2 - inset);
    }
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
  for (int i = 0; i < 100; ++i) {  // 100 labels of 15 characters
    // i % 3 runs through LEFT_TEXT, CENTER_TEXT and RIGHT_TEXT (0, 1, 2).
    settextjustify(i % 3, CENTER_TEXT);
    setcolor(i % 2 ? WHITE : BLACK);
    // Four columns 150 pixels apart, 25 rows 17 apart: label 99 lands at x = 20 + 3 * 150 = 470, y
    // = 40 + 24 * 17 = 448.
    outtextxy(20 + (i % 4) * 150, 40 + (i / 4) * 17, "SCENE_0042.POV ");
  }
  settextstyle(GOTHIC_FONT, HORIZ_DIR, 4);
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  setcolor(YELLOW);
  outtextxy(550, 70, "Tandor");
}

void BM_DrawMainScreen(benchmark::State& state) {
  // Declared before any graphics call and alive until the function returns, so closegraph still
  // has its machine.
  pc::MachineScope scope(pc::headless_test_config());
  registerbgidriver(EGAVGA_driver);
  registerbgifont(gothic_font);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  if (graphresult() != grOk) {
    state.SkipWithError("initgraph failed");
    return;
  }
  for (auto _ : state) {
    draw_screen();
    benchmark::DoNotOptimize(scope->vga().pixels()[0]);
  }
  closegraph();
}
BENCHMARK(BM_DrawMainScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
