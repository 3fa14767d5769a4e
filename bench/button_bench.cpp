// How long a button's click flash takes to draw: the pressed and the raised draw of the
// render button with its label, the pointer hidden and shown around each. The machine runs
// on virtual time, so the 60 ms of clicks and waits pass at once and only the drawing and
// the machine's service points are measured. The save-under of the disk error box is
// measured too.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/platform/graphics.h"
#include "shell/widgets/button.h"

namespace {

using namespace lmd;

bool enter_graphics(benchmark::State& state) {
  registerbgidriver(EGAVGA_driver);
  int driver = VGA, mode = VGAHI;
  initgraph(&driver, &mode, "");
  if (graphresult() == grOk) return true;
  state.SkipWithError("initgraph failed");
  return false;
}

void BM_ButtonFlash(benchmark::State& state) {
  pc::MachineScope scope(pc::headless_test_config());
  if (!enter_graphics(state)) return;
  install_input();
  Button render(nullptr, 490, 260, 618, 318, "F10 Render", LABEL_PLAIN, PLACE_CENTER, RAISED,
                LIGHTGRAY, BLACK);
  render.draw();
  for (auto _ : state) {
    render.flash();
    benchmark::DoNotOptimize(scope->vga().pixels()[260 * 640 + 490]);
  }
  remove_input();
  closegraph();
}
BENCHMARK(BM_ButtonFlash)->Unit(benchmark::kMicrosecond);

void BM_ButtonDraw(benchmark::State& state) {
  pc::MachineScope scope(pc::headless_test_config());
  if (!enter_graphics(state)) return;
  install_input();
  Button render(nullptr, 490, 260, 618, 318, "F10 Render", LABEL_PLAIN, PLACE_CENTER, RAISED,
                LIGHTGRAY, BLACK);
  for (auto _ : state) {
    render.sunken ^= 1;
    render.draw();
    benchmark::DoNotOptimize(scope->vga().pixels()[260 * 640 + 490]);
  }
  remove_input();
  closegraph();
}
BENCHMARK(BM_ButtonDraw)->Unit(benchmark::kMicrosecond);

void BM_SaveAndRestoreDialogBox(benchmark::State& state) {
  pc::MachineScope scope(pc::headless_test_config());
  if (!enter_graphics(state)) return;
  install_input();
  Button box(nullptr, 150, 150, 489, 250, "", LABEL_ENGRAVED, PLACE_CENTER, RAISED, LIGHTGRAY,
             BLACK);
  for (auto _ : state) {
    box.save_screen();
    box.restore_screen();
    benchmark::DoNotOptimize(scope->vga().pixels()[150 * 640 + 150]);
  }
  remove_input();
  closegraph();
}
BENCHMARK(BM_SaveAndRestoreDialogBox)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
