#include "pc/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/first_frame_trace.h"
#include "pc/frame_image.h"
#include "pc/host_leak_scope.h"
#include "pc/sdl_audio.h"
#include "pc/sdl_input.h"

namespace pc {

namespace {

constexpr int DEFAULT_REFRESH_HZ = 60;
// What a 2x window needs besides its 1280x960: a title bar. Side borders are a pixel or
// two, or none, and window managers keep such a window on the screen.
constexpr int TITLE_BAR_ROOM = 32;
constexpr int CONNECT_ATTEMPTS = 5;
constexpr Uint32 CONNECT_RETRY_MS = 20;

struct SdlDeleter {
  void operator()(SDL_Window* window) const {
    HostLeakScope host;
    SDL_DestroyWindow(window);
  }
  void operator()(SDL_Renderer* renderer) const {
    HostLeakScope host;
    SDL_DestroyRenderer(renderer);
  }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// The displays a window can go to. SDL would otherwise fall back to its offscreen driver
// where there is none, and the program would run on unseen; probing Wayland without a
// compositor prints complaints. SDL_VIDEODRIVER in the environment still decides.
const char* video_drivers() {
  return std::getenv("WAYLAND_DISPLAY") ? "x11,wayland,kmsdrm" : "x11,kmsdrm";
}

std::string no_display_reason() {
  if (std::getenv("SDL_VIDEODRIVER")) return std::string("SDL: ") + SDL_GetError();
  const char* x_display = std::getenv("DISPLAY");
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  if (x_display && *x_display)
    return std::string("the X display '") + x_display + "' does not answer";
  if (wayland_display && *wayland_display)
    return std::string("the Wayland display '") + wayland_display + "' does not answer";
  return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// SDL's video for the window's life; SDL itself goes when nothing of it is left in use.
class SdlLibrary {
 public:
  SdlLibrary() {
    // The machine turns SIGINT into INT 23h itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The click that brings the window to the front also reaches the program.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A 640x480 picture needs no GPU: the software renderer straight into the window's
    // own framebuffer starts in a few milliseconds, where creating an OpenGL context
    // alone can take 90 (Mesa's llvmpipe). SDL_RENDER_DRIVER still decides.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers());
    HostLeakScope host;
    // An X server whose queue of new connections is full refuses at once (EAGAIN) and
    // takes the same connection a moment later.
    const char* x_display = std::getenv("DISPLAY");
    int attempts = x_display && *x_display ? CONNECT_ATTEMPTS : 1;
    for (int attempt = 0; attempt < attempts && !ok_; ++attempt) {
      if (attempt > 0) SDL_Delay(CONNECT_RETRY_MS);
      ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
  }
  ~SdlLibrary() {
    HostLeakScope host;
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

int choose_scale(int requested) {
  if (requested > 0) return requested;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  bool room_for_two =
      usable.w >= 2 * SCREEN_WIDTH && usable.h >= 2 * SCREEN_HEIGHT + TITLE_BAR_ROOM;
  return room_for_two ? 2 : 1;
}

class SdlDisplay final : public Display {
 public:
  SdlDisplay(int scale, const Speaker& speaker, std::string& error);

  void present(const Vga& vga, const PointerState& pointer) override;
  void poll_input(HostInput& input) override;
  void wait_input(uint64_t timeout_us) override;
  uint64_t refresh_interval_us() const override { return refresh_us_; }

 private:
  bool open_window(int scale, std::string& error);
  bool create_texture();
  void show(RowRange rows);
  void window_event(const SDL_WindowEvent& window, HostInput& input);

  SdlLibrary library_;  // first, so that SDL goes last
  SdlPtr<SDL_Window> window_;
  SdlPtr<SDL_Renderer> renderer_;
  SdlPtr<SDL_Texture> texture_;
  std::unique_ptr<SdlAudio> audio_;
  FrameImage image_;
  bool have_frame_ = false;
  // The software renderer draws into the window's own framebuffer, which keeps what was
  // drawn between presents, so a present may repaint only the rows that changed.
  bool keeps_picture_ = false;
  bool repaint_all_ = true;  // the window lost its picture (exposed, resized, reset)
  SdlInput input_;
  uint64_t refresh_us_ = 1000000 / DEFAULT_REFRESH_HZ;
  FirstFrameTrace trace_;
};

SdlDisplay::SdlDisplay(int scale, const Speaker& speaker, std::string& error) {
  if (!library_.ok()) {
    error = no_display_reason();
    return;
  }
  if (!open_window(choose_scale(scale), error)) return;
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StopTextInput();
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window_.get());
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
    refresh_us_ = 1000000 / static_cast<uint64_t>(mode.refresh_rate);
  // Black until the program's first frame.
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  SDL_RenderPresent(renderer_.get());
  audio_ = std::make_unique<SdlAudio>(speaker);
}

bool SdlDisplay::open_window(int scale, std::string& error) {
  HostLeakScope host;
  window_.reset(SDL_CreateWindow("LUMIDESK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale,
                                 SDL_WINDOW_RESIZABLE));
  if (!window_) {
    error = std::string("SDL cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (!renderer_ || SDL_RenderSetLogicalSize(renderer_.get(), SCREEN_WIDTH, SCREEN_HEIGHT) != 0 ||
      SDL_RenderSetIntegerScale(renderer_.get(), SDL_TRUE) != 0 || !create_texture()) {
    error = std::string("SDL cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  keeps_picture_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name &&
                   std::strcmp(info.name, "software") == 0;
  return true;
}

bool SdlDisplay::create_texture() {
  HostLeakScope host;
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT));
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  if (have_frame_)
    SDL_UpdateTexture(texture_.get(), nullptr, image_.pixels(), SCREEN_WIDTH * sizeof(uint32_t));
  return true;
}

void SdlDisplay::show(RowRange rows) {
  HostLeakScope host;
  if (repaint_all_ || !keeps_picture_) {
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    repaint_all_ = false;
  } else if (!rows.empty()) {
    SDL_Rect band{0, rows.first, SCREEN_WIDTH, rows.last - rows.first};
    SDL_RenderCopy(renderer_.get(), texture_.get(), &band, &band);
  }
  SDL_RenderPresent(renderer_.get());
}

void SdlDisplay::present(const Vga& vga, const PointerState& pointer) {
  RowRange rows = image_.update(vga, pointer);
  if (!rows.empty()) {
    HostLeakScope host;
    SDL_Rect band{0, rows.first, SCREEN_WIDTH, rows.last - rows.first};
    SDL_UpdateTexture(texture_.get(), &band, image_.row(rows.first),
                      SCREEN_WIDTH * sizeof(uint32_t));
  }
  have_frame_ = true;
  show(rows);
  trace_.presented();
}

void SdlDisplay::poll_input(HostInput& input) {
  audio_->follow_speaker();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (input_.handle(event, input)) continue;
    switch (event.type) {
      case SDL_WINDOWEVENT:
        window_event(event.window, input);
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        repaint_all_ = true;
        if (create_texture() && have_frame_) show({});
        break;
      case SDL_QUIT:
        input_.flush(input);
        input.close_requested();
        return;
      default:
        break;
    }
  }
  input_.flush(input);
}

void SdlDisplay::wait_input(uint64_t timeout_us) {
  // Round up: a wait cut to 0 ms would spin until the deadline.
  int timeout_ms = static_cast<int>(std::min<uint64_t>((timeout_us + 999) / 1000, INT_MAX));
  if (timeout_ms > 0) SDL_WaitEventTimeout(nullptr, timeout_ms);
}

void SdlDisplay::window_event(const SDL_WindowEvent& window, HostInput& input) {
  switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      repaint_all_ = true;
      if (have_frame_) show({});
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input_.release_held_keys(input);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      input.close_requested();
      break;
    default:
      break;
  }
}

}  // namespace

std::unique_ptr<Display> open_sdl_window(int scale, const Speaker& speaker, std::string& error) {
  error.clear();
  auto display = std::make_unique<SdlDisplay>(scale, speaker, error);
  if (!error.empty()) return nullptr;
  return display;
}

}  // namespace pc
