// Presenting a changed frame to the SDL window: the time of one Display::present call for
// a button-sized change, two list rows, a whole new screen, and a pointer move, at scales
// 1 and 2. Only the changed rows reach the window system (target for two list rows: 0.3 ms). Needs
// a display (DISPLAY, e.g. Xvfb, or WAYLAND_DISPLAY: bench/wayland_present.sh); without one it
// says so and skips. CPU is the whole process's: SDL's OpenGL renderer draws on Mesa's threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "pc/host/sdl_display.h"

namespace {

std::unique_ptr<pc::Display> open_window(benchmark::State& state, const pc::Speaker& speaker) {
  std::string error;
  auto display = pc::open_sdl_window(static_cast<int>(state.range(0)), speaker, error);
  if (!display) state.SkipWithError(error.c_str());
  return display;
}

// A block of the screen repainted in the next colour each round, then presented.
void present_repainted_block(benchmark::State& state, int x, int top, int bottom, int width) {
  pc::Speaker speaker;
  auto display = open_window(state, speaker);
  if (!display) return;
  pc::Vga vga;
  pc::PointerState pointer{true, 320, 240};
  display->present(vga, pointer);
  uint8_t colour = 0;
  for (auto _ : state) {
    colour = (colour + 1) & 15;
    for (int y = top; y < bottom; ++y)
      std::memset(vga.pixels() + y * pc::SCREEN_WIDTH + x, colour, width);
    vga.mark_changed();
    display->present(vga, pointer);
  }
}

// A 100x20 block, as a button flash does.
void BM_PresentButtonChange(benchmark::State& state) {
  present_repainted_block(state, 270, 200, 220, 100);
}

// Two rows of the list box, as a cursor key does: rows 48 to 78 of the screen.
void BM_PresentTwoListRows(benchmark::State& state) {
  present_repainted_block(state, 44, 48, 79, 140);
}

// Every pixel changed: the worst case, as a cleardevice or a new screen.
void BM_PresentWholeScreen(benchmark::State& state) {
  pc::Speaker speaker;
  auto display = open_window(state, speaker);
  if (!display) return;
  pc::Vga vga;
  pc::PointerState pointer{true, 320, 240};
  uint8_t colour = 0;
  for (auto _ : state) {
    colour = (colour + 1) & 15;
    std::memset(vga.pixels(), colour, pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT);
    vga.mark_changed();
    display->present(vga, pointer);
  }
}

// Only the pointer moved.
void BM_PresentPointerMove(benchmark::State& state) {
  pc::Speaker speaker;
  auto display = open_window(state, speaker);
  if (!display) return;
  pc::Vga vga;
  pc::PointerState pointer{true, 100, 100};
  for (auto _ : state) {
    pointer.x = 100 + (pointer.x + 1) % 400;
    display->present(vga, pointer);
  }
}

BENCHMARK(BM_PresentButtonChange)
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentTwoListRows)
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentWholeScreen)
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentPointerMove)
    ->Arg(1)
    ->Arg(2)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  {
    pc::Speaker speaker;
    std::string error;
    if (!pc::open_sdl_window(1, speaker, error)) {
      std::printf("present_bench: no window can be opened (%s); skipped\n", error.c_str());
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
