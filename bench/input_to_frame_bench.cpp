// From a host key or click to the presented frame that shows its effect, in the SDL
// window (needs DISPLAY; bench/input_to_frame.sh runs it on an Xvfb server of its own).
// The event goes into SDL's queue as the window system puts it there; the machine's
// service points turn it into interrupts, the main loop takes it from the queue and
// handles it, and service points follow until the window's framebuffer, read back at a
// pixel the action changed, holds the new frame (bench/input_to_frame.sh also measures
// through the X server). Each iteration starts more than one refresh after the
// last present. The actions draw without a flash: the list cursor by a key and by a click,
// and a whole page of a list of 500 entries. Target: under one display refresh.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/sdl_display.h"
#include "pc/machine.h"
#include "shell/app/event_loop.h"
#include "shell/app/lifecycle.h"
#include "shell/input/event_queue.h"
#include "shell/input/keyboard_hooks.h"
#include "shell/platform/graphics.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// C:\FULL with 450 scenes and 48 sub-directories: 500 entries with \. and \..
class SceneDrive {
 public:
  SceneDrive()
      : root_(fs::temp_directory_path() / ("lmd_input_bench_" + std::to_string(getpid()))) {
    fs::create_directories(root_ / "FULL");
    for (int i = 1; i <= 450; ++i)
      std::ofstream(root_ / "FULL" / ("SCENE" + std::to_string(i) + ".POV"));
    for (int i = 1; i <= 48; ++i)
      fs::create_directories(root_ / "FULL" / ("DIR" + std::to_string(i)));
  }
  ~SceneDrive() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

pc::MachineConfig window_config(const SceneDrive& drive, int scale) {
  pc::MachineConfig config;
  config.video = pc::VideoMode::Window;
  config.video_set = true;
  config.scale = scale;
  config.time = pc::TimeMode::Real;
  config.drives.mappings = {{'C', drive.root().string()}};
  config.drives.start_dir = (drive.root() / "FULL").string();
  return config;
}

void push_key(SDL_Scancode scancode) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
  }
}

// Pointer events come in window pixels; the actions name screen pixels.
int window_scale = 1;

void push_motion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x * window_scale;
  event.motion.y = y * window_scale;
  SDL_PushEvent(&event);
}

void push_click(int x, int y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x * window_scale;
    event.button.y = y * window_scale;
    SDL_PushEvent(&event);
  }
}

// Lets what is waiting be handled and presented, untimed, then waits out one refresh.
void settle(pc::Machine& machine) {
  auto refresh = std::chrono::microseconds(machine.display()->refresh_interval_us());
  for (int i = 0; i < 2; ++i) {
    machine.service();
    for (lmd::Event e = lmd::input_queue->get_event(); e.kind != lmd::EVENT_NONE;
         e = lmd::input_queue->get_event())
      lmd::dispatch_event(e);
    std::this_thread::sleep_for(refresh + std::chrono::milliseconds(2));
  }
  machine.service();
}

// The window the machine opened: the last one SDL knows.
SDL_Window* machine_window() {
  SDL_Window* found = nullptr;
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) found = window;
  return found;
}

// A pixel whose colour the action changed, as far right as it can be (away from the
// pointer), and the colour the window must show there.
struct Witness {
  int x = -1, y = -1;
  uint32_t rgb = 0;
};

Witness changed_pixel(const std::vector<uint8_t>& before, const pc::Vga& vga) {
  Witness witness;
  for (int y = 0; y < pc::SCREEN_HEIGHT; ++y)
    for (int x = pc::SCREEN_WIDTH - 1; x > witness.x; --x) {
      uint8_t colour = vga.pixels()[y * pc::SCREEN_WIDTH + x];
      if (colour == before[y * pc::SCREEN_WIDTH + x]) continue;
      witness = {x, y, pc::rgb6_to_rgb888(vga.dac(vga.palette_entry(colour)))};
      break;
    }
  return witness;
}

// Whether the window's framebuffer, what the last present handed to the window system,
// shows the witness colour.
bool presented(SDL_Window* window, const Witness& w, int scale) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->format->BytesPerPixel != 4) return false;
  const auto* row = static_cast<const uint8_t*>(surface->pixels) +
                    static_cast<size_t>(w.y * scale) * surface->pitch;
  uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[w.x * scale];
  return (pixel & 0xFFFFFF) == w.rgb;
}

// One action per iteration: `push` puts the host events in; timed until the window shows
// the drawing they caused, as the main loop would run: service points, the events taken
// and handled, service points until the changed frame is presented.
template <typename Prepare, typename Push>
void run(benchmark::State& state, Prepare prepare, Push push) {
  SceneDrive drive;
  const int scale = static_cast<int>(state.range(0));
  window_scale = scale;
  pc::MachineScope scope(window_config(drive, scale));
  pc::Machine& machine = *scope;
  lmd::start_shell();
  settle(machine);
  SDL_Window* window = machine_window();
  if (!window) {
    state.SkipWithError("no window to read back");
    return;
  }
  std::vector<uint8_t> before(pc::SCREEN_WIDTH * pc::SCREEN_HEIGHT);
  uint64_t n = 0;
  for (auto _ : state) {
    prepare(n);
    settle(machine);
    std::copy_n(machine.vga().pixels(), before.size(), before.begin());
    uint64_t drawn = machine.vga().generation();
    Clock::time_point start = Clock::now();
    auto deadline = start + std::chrono::seconds(2);
    push(n++);
    while (machine.vga().generation() == drawn && Clock::now() < deadline) {
      machine.service();
      for (lmd::Event e = lmd::input_queue->get_event(); e.kind != lmd::EVENT_NONE;
           e = lmd::input_queue->get_event())
        lmd::dispatch_event(e);
    }
    Witness witness = changed_pixel(before, machine.vga());
    while (witness.x >= 0 && !presented(window, witness, scale) && Clock::now() < deadline)
      machine.service();
    if (witness.x < 0 || Clock::now() >= deadline) {
      state.SkipWithError("the action's frame was not presented");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["refresh_ms"] = machine.display()->refresh_interval_us() / 1000.0;
  lmd::remove_input();
  lmd::closegraph();
  machine.set_close_handler(nullptr);
}

void nothing(uint64_t) {}

// Down and Up in turn: two rows of the list repainted.
void BM_KeyToFrame(benchmark::State& state) {
  run(state, nothing, [](uint64_t n) { push_key(n % 2 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN); });
}

int row_y(uint64_t n) { return n % 2 ? 55 : 70; }

// A click on the second row, then on the first, the pointer already resting there: the
// cursor moves.
void BM_ClickToFrame(benchmark::State& state) {
  run(
      state, [](uint64_t n) { push_motion(100, row_y(n)); },
      [](uint64_t n) { push_click(100, row_y(n)); });
}

// The same click with the pointer moving onto the row with it: the moved pointer must be
// presented with the click's frame, not in a frame of its own that takes the refresh slot.
void BM_MoveAndClickToFrame(benchmark::State& state) {
  run(state, nothing, [](uint64_t n) { push_click(100, row_y(n)); });
}

// PgDn and PgUp in turn: every row of the list repainted.
void BM_PageToFrame(benchmark::State& state) {
  run(state, nothing,
      [](uint64_t n) { push_key(n % 2 ? SDL_SCANCODE_PAGEUP : SDL_SCANCODE_PAGEDOWN); });
}

BENCHMARK(BM_KeyToFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickToFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAndClickToFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageToFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  {
    pc::Speaker speaker;
    std::string error;
    if (!pc::open_sdl_window(1, speaker, error)) {
      std::printf("input_to_frame_bench: no window can be opened (%s); skipped\n", error.c_str());
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
