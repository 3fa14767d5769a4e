// From a host key or click to the presented frame that shows its effect, in the SDL
// window (needs DISPLAY; bench/input_to_frame.sh runs it on an Xvfb server of its own).
// The event goes into SDL's queue as the window system puts it there; the machine's
// service point turns it into interrupts, the main loop takes it from the queue and
// handles it, and the next service point presents the changed frame. Each iteration starts
// more than one refresh after the last present, so no present waits for its turn. The
// actions draw without a flash: the list cursor by a key and by a click, and a whole page
// of a list of 500 entries. Target: under one display refresh.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "pc/machine.h"
#include "pc/sdl_display.h"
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

void push_click(int x, int y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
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

// One action per iteration: `push` puts the host events in; timed until the frame that
// shows the drawing they caused is presented.
template <typename Push>
void run(benchmark::State& state, Push push) {
  SceneDrive drive;
  pc::MachineScope scope(window_config(drive, static_cast<int>(state.range(0))));
  pc::Machine& machine = *scope;
  lmd::start_shell();
  settle(machine);
  uint64_t n = 0;
  for (auto _ : state) {
    settle(machine);
    uint64_t drawn = machine.vga().generation();
    Clock::time_point start = Clock::now();
    push(n++);
    for (bool handled = false; !handled;) {
      if (Clock::now() - start > std::chrono::seconds(2)) {
        state.SkipWithError("the action drew nothing");
        break;
      }
      machine.service();
      lmd::Event event = lmd::input_queue->get_event();
      if (event.kind == lmd::EVENT_NONE) continue;
      lmd::dispatch_event(event);
      handled = machine.vga().generation() != drawn;
    }
    machine.service();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["refresh_ms"] = machine.display()->refresh_interval_us() / 1000.0;
  lmd::remove_input();
  lmd::closegraph();
  machine.set_close_handler(nullptr);
}

// Down and Up in turn: two rows of the list repainted.
void BM_KeyToFrame(benchmark::State& state) {
  run(state, [](uint64_t n) { push_key(n % 2 ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN); });
}

// A click on the second row, then on the first: the cursor moves.
void BM_ClickToFrame(benchmark::State& state) {
  run(state, [](uint64_t n) { push_click(100, n % 2 ? 55 : 70); });
}

// PgDn and PgUp in turn: every row of the list repainted.
void BM_PageToFrame(benchmark::State& state) {
  run(state, [](uint64_t n) { push_key(n % 2 ? SDL_SCANCODE_PAGEUP : SDL_SCANCODE_PAGEDOWN); });
}

BENCHMARK(BM_KeyToFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickToFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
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
