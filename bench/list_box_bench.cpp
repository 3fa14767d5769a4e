// How long the list box takes to write its rows: the main screen's list of 8 rows, after
// a scroll (draw_rows) and after a new listing (refresh), and one Down key that moves the
// cursor without scrolling.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "shell/input/key_codes.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/list_box.h"

namespace {

using namespace lmd;

// scope is declared first, so it is built before the strings and destroyed after them, and the
// closegraph in the destructor runs while the machine still exists.
struct Screen {
  Screen() : scope(pc::headless_test_config()) {
    registerbgidriver(EGAVGA_driver);
    registerbgifont(gothic_font);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    for (int i = 1; i <= 40; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "SCENE%03d.POV", i);
      texts.emplace_back(name);
    }
    // Taken only once all 40 names are in: a growing vector moves its strings, and a name this
    // short usually sits inside the string object itself, so a pointer taken earlier could dangle.
    for (const std::string& text : texts) pointers.push_back(text.c_str());
  }
  ~Screen() { closegraph(); }

  pc::MachineScope scope;
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
};

void BM_ListBoxDrawRows(benchmark::State& state) {
  // Must come before the box, which is handed pointers into it: locals are destroyed in reverse
  // order, so the names outlive the box.
  Screen screen;
  ListBox box(nullptr, 6, 38, 200, 178, screen.pointers.data(),
              static_cast<int16_t>(screen.pointers.size()), 8, DARKGRAY, WHITE);
  box.draw();
  for (auto _ : state) {
    box.draw_rows();
    benchmark::DoNotOptimize(screen.scope->vga().pixels()[0]);
  }
}
BENCHMARK(BM_ListBoxDrawRows)->Unit(benchmark::kMicrosecond);

void BM_ListBoxRefresh(benchmark::State& state) {
  Screen screen;
  ListBox box(nullptr, 6, 38, 200, 178, screen.pointers.data(),
              static_cast<int16_t>(screen.pointers.size()), 8, DARKGRAY, WHITE);
  // The first full draw stays outside the loop and is not timed.
  box.draw();
  for (auto _ : state) {
    box.refresh();
    benchmark::DoNotOptimize(screen.scope->vga().pixels()[0]);
  }
}
BENCHMARK(BM_ListBoxRefresh)->Unit(benchmark::kMicrosecond);

void BM_ListBoxCursorStep(benchmark::State& state) {
  Screen screen;
  ListBox box(nullptr, 6, 38, 200, 178, screen.pointers.data(),
              static_cast<int16_t>(screen.pointers.size()), 8, DARKGRAY, WHITE);
  box.draw();
  Event down;
  down.kind = EVENT_KEY;
  down.key = {KEY_DOWN, 0};
  Event up = down;
  up.key.code = KEY_UP;
  for (auto _ : state) {
    // At cursor 0 the box gets Down, otherwise Up, so the cursor swings between entries 0 and 1,
    // well inside the 8 rows shown.
    benchmark::DoNotOptimize(box.handle_event(box.cursor == 0 ? down : up));
  }
}
BENCHMARK(BM_ListBoxCursorStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
