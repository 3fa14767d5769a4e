// What one keystroke of a line entry costs on the screen: the field redrawn sunken on cyan
// with the working text, the pointer hidden around it. Target: under 0.2 ms.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/input/mouse.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/edit_field.h"

namespace {

using namespace lmd;

struct Field {
  int16_t x1, y1, x2, y2;
  const char* working;  // a full line with the cursor
};

void keystroke(benchmark::State& state, Field f) {
  pc::MachineScope scope(pc::headless_test_config());
  registerbgidriver(EGAVGA_driver);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  if (graphresult() != grOk) {
    state.SkipWithError("initgraph failed");
    return;
  }
  install_input();
  if (input_mouse) input_mouse->show();
  EditField field(nullptr, f.x1, f.y1, f.x2, f.y2, RAISED, LIGHTGRAY, BLACK);
  field.sunken = 1;
  field.fill_color = CYAN;
  for (auto _ : state) {
    field.show_text(f.working);
    benchmark::DoNotOptimize(scope->vga().pixels()[f.y1 * pc::SCREEN_WIDTH + f.x1]);
  }
  remove_input();
  closegraph();
}

// The scene name field (capacity 17) and the width field (capacity 6).
void BM_SceneNameKeystroke(benchmark::State& state) {
  keystroke(state, {303, 68, 455, 89, "SCENES\\CHESS2.PO_"});
}
void BM_WidthKeystroke(benchmark::State& state) { keystroke(state, {47, 210, 110, 225, "64000_"}); }

BENCHMARK(BM_SceneNameKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WidthKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
