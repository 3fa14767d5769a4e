#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/host/first_frame_trace.h"
#include "pc/host/frame_image.h"
#include "pc/host/host_leak_scope.h"
#include "pc/host/sdl/sdl_audio.h"
#include "pc/host/sdl/sdl_display_loss.h"
#include "pc/host/sdl/sdl_input.h"
#include "pc/host/sdl/sdl_window.h"
#include "pc/host/sdl/wayland_presenter.h"
#include "pc/host/window_layout.h"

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
};
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// The displays a window can go to. SDL would otherwise fall back to its offscreen driver
// where there is none, and the program would run on unseen; probing Wayland without a
// compositor prints complaints. SDL_VIDEODRIVER in the environment still decides.
const char* video_drivers() {
  return std::getenv("WAYLAND_DISPLAY") ? "x11,wayland,kmsdrm" : "x11,kmsdrm";
}

// SDL's error, or what can be said without one: SDL leaves it empty where the driver
// lacks what was asked of it, such as a window framebuffer.
std::string sdl_error() {
  const char* error = SDL_GetError();
  if (error && *error) return error;
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string reason =
      std::string("SDL gave no reason (video driver '") + (driver ? driver : "none") + "'";
  if (std::getenv("SDL_FRAMEBUFFER_ACCELERATION"))
    reason += "; SDL_FRAMEBUFFER_ACCELERATION is set in the environment";
  return reason + ")";
}

std::string no_display_reason() {
  if (std::getenv("SDL_VIDEODRIVER")) return "SDL: " + sdl_error();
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
    SDL_SetHint(SDL_HINT_VIDEODRIVER, video_drivers());
    // SDL 2.26 with libdecor's client-side title bar left about one window in ten black on
    // weston (its frames never reached the compositor; none in 40 starts without it): the
    // window's picture matters more than a title bar where the compositor draws none itself.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    HostLeakScope host;
    // An X server whose queue of new connections is full refuses at once (EAGAIN) and
    // takes the same connection a moment later.
    const char* x_display = std::getenv("DISPLAY");
    int attempts = x_display && *x_display ? CONNECT_ATTEMPTS : 1;
    for (int attempt = 0; attempt < attempts && !ok_; ++attempt) {
      if (attempt > 0) SDL_Delay(CONNECT_RETRY_MS);
      ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (ok_) choose_framebuffer();
  }
  ~SdlLibrary() {
    if (abandoned_) return;
    HostLeakScope host;
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
  bool ok() const { return ok_; }
  // The display went away: SDL must not be shut down over it.
  void abandon() {
    ok_ = false;
    abandoned_ = true;
  }

 private:
  // Read by SDL when the window's surface is first made. A 640x480 picture needs no GPU:
  // X11's own window framebuffer starts in a few milliseconds, where creating an OpenGL
  // context alone can take 90 (Mesa's llvmpipe). Wayland and KMS have no framebuffer of
  // their own; SDL then draws the surface as a texture of its renderer.
  static void choose_framebuffer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    bool own_framebuffer = driver && std::strcmp(driver, "x11") == 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, own_framebuffer ? "0" : "1");
  }

  bool ok_ = false;
  bool abandoned_ = false;
};

int choose_scale(int requested) {
  if (requested > 0) return requested;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  bool room_for_two =
      usable.w >= 2 * SCREEN_WIDTH && usable.h >= 2 * SCREEN_HEIGHT + TITLE_BAR_ROOM;
  return room_for_two ? 2 : 1;
}

const char* program_name() {
  return ::program_invocation_short_name ? ::program_invocation_short_name : "lmd";
}

// SDL's OpenGL renderer draws a Wayland window's picture where the compositor has no
// framebuffer for SDL; our own shared-memory buffers hand over only what changed. Setting
// SDL_FRAMEBUFFER_ACCELERATION asks for SDL's way.
bool own_wayland_buffers() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0 &&
         !std::getenv("SDL_FRAMEBUFFER_ACCELERATION");
}

// The window's own framebuffer (SDL's window surface) holds the picture, scaled by whole
// numbers. A present writes the rows that changed into it and hands only those to the
// window system: on X11 one XShmPutImage of that band, not of the whole window; on Wayland
// a buffer of our own with that band as its damage (WaylandPresenter).
class SdlDisplay final : public Display {
 public:
  SdlDisplay(int scale, const Speaker& speaker, std::string& error);
  ~SdlDisplay() override;

  void present(const Vga& vga, const PointerState& pointer) override;
  void poll_input(HostInput& input) override;
  void wait_input(uint64_t timeout_us) override;
  uint64_t refresh_interval_us() const override { return refresh_us_; }

 private:
  bool open_window(int scale, std::string& error);
  void show(RowRange rows);
  void show_on_wayland(RowRange rows);
  void copy_rows(SDL_Surface& surface, RowRange rows);
  void window_event(const SDL_WindowEvent& window, HostInput& input);
  bool display_lost() const { return lost_ || (loss_ && !loss_->lost().empty()); }
  bool end_if_lost(HostInput& input);
  static bool next_event(SDL_Event& event);

  SdlLibrary library_;  // first, so that SDL goes last
  SdlPtr<SDL_Window> window_;
  std::unique_ptr<WaylandPresenter> wayland_;  // before the window goes
  std::unique_ptr<DisplayLossGuard> loss_;
  std::unique_ptr<SdlAudio> audio_;
  FrameImage image_;
  WindowLayout layout_;
  int surface_width_ = 0, surface_height_ = 0;
  std::vector<uint32_t> line_;  // one screen row scaled up
  bool have_frame_ = false;
  bool repaint_all_ = true;  // the window lost its picture (exposed, resized, new surface)
  bool lost_ = false;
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
  audio_ = std::make_unique<SdlAudio>(speaker);
}

SdlDisplay::~SdlDisplay() {
  if (!lost_) return;
  // Nothing of a lost display can be torn down: SDL would talk to a dead connection.
  (void)wayland_.release();
  (void)window_.release();
  library_.abandon();
}

bool SdlDisplay::open_window(int scale, std::string& error) {
  HostLeakScope host;
  window_.reset(SDL_CreateWindow("LUMIDESK", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale,
                                 SDL_WINDOW_RESIZABLE));
  if (!window_) {
    error = "SDL cannot open a window: " + sdl_error();
    return false;
  }
  SDL_SetWindowMinimumSize(window_.get(), SCREEN_WIDTH, SCREEN_HEIGHT);
  if (own_wayland_buffers()) wayland_ = WaylandPresenter::create(window_.get());
  if (!wayland_ && !SDL_GetWindowSurface(window_.get())) {
    error = "SDL cannot draw into the window: " + sdl_error();
    return false;
  }
  loss_ = std::make_unique<DisplayLossGuard>(window_.get());
  return true;
}

void SdlDisplay::copy_rows(SDL_Surface& surface, RowRange rows) {
  const int scale = layout_.scale;
  const int width = std::min(SCREEN_WIDTH * scale, surface.w - layout_.left);
  line_.resize(static_cast<size_t>(SCREEN_WIDTH) * scale);
  const bool same_format = surface.format->format == SDL_PIXELFORMAT_RGB888 ||
                           surface.format->format == SDL_PIXELFORMAT_ARGB8888;
  for (int y = rows.first; y < rows.last; ++y) {
    const uint32_t* source = image_.row(y);
    const uint32_t* line = source;
    if (scale > 1) {
      for (int x = 0; x < SCREEN_WIDTH; ++x)
        std::fill_n(line_.data() + static_cast<size_t>(x) * scale, scale, source[x]);
      line = line_.data();
    }
    for (int copy = 0; copy < scale; ++copy) {
      int window_y = layout_.top + y * scale + copy;
      if (window_y >= surface.h) return;
      auto* out = static_cast<uint8_t*>(surface.pixels) +
                  static_cast<size_t>(window_y) * surface.pitch +
                  static_cast<size_t>(layout_.left) * surface.format->BytesPerPixel;
      if (same_format)
        std::memcpy(out, line, static_cast<size_t>(width) * sizeof(uint32_t));
      else
        SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, line, width * 4, surface.format->format,
                          out, surface.pitch);
    }
  }
}

void SdlDisplay::show_on_wayland(RowRange rows) {
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window_.get(), &width, &height);
  if (width != surface_width_ || height != surface_height_) {
    surface_width_ = width;
    surface_height_ = height;
    layout_ = fit_screen(width, height);
    input_.set_layout(layout_);
    repaint_all_ = true;
  }
  wayland_->present(image_, rows, repaint_all_, width, height);
  repaint_all_ = false;
}

void SdlDisplay::show(RowRange rows) {
  if (display_lost()) return;
  HostLeakScope host;
  if (wayland_) {
    show_on_wayland(rows);
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface) return;
  if (surface->w != surface_width_ || surface->h != surface_height_) {
    surface_width_ = surface->w;
    surface_height_ = surface->h;
    layout_ = fit_screen(surface->w, surface->h);
    input_.set_layout(layout_);
    repaint_all_ = true;
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (repaint_all_) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    copy_rows(*surface, {0, SCREEN_HEIGHT});
  } else {
    copy_rows(*surface, rows);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (repaint_all_) {
    SDL_UpdateWindowSurface(window_.get());
    repaint_all_ = false;
  } else if (!rows.empty()) {
    SDL_Rect band{layout_.left, layout_.top + rows.first * layout_.scale,
                  std::min(SCREEN_WIDTH * layout_.scale, surface->w - layout_.left),
                  (rows.last - rows.first) * layout_.scale};
    SDL_UpdateWindowSurfaceRects(window_.get(), &band, 1);
  }
}

void SdlDisplay::present(const Vga& vga, const PointerState& pointer) {
  RowRange rows = image_.update(vga, pointer);
  have_frame_ = true;
  show(rows);
  trace_.presented();
}

bool SdlDisplay::end_if_lost(HostInput& input) {
  if (!display_lost()) return false;
  if (!lost_) {
    lost_ = true;
    std::string why = loss_->lost();
    std::fprintf(stderr, "%s: %s; ending as when the window is closed\n", program_name(),
                 why.c_str());
  }
  input.close_requested();
  return true;
}

// Reading the window system's events runs its libraries' own code: on Wayland the
// window's decorations are drawn then, with caches of fonts that live until the end.
bool SdlDisplay::next_event(SDL_Event& event) {
  HostLeakScope host;
  return SDL_PollEvent(&event) != 0;
}

void SdlDisplay::poll_input(HostInput& input) {
  if (end_if_lost(input)) return;
  audio_->follow_speaker();
  SDL_Event event;
  while (next_event(event)) {
    if (input_.handle(event, input)) continue;
    switch (event.type) {
      case SDL_WINDOWEVENT:
        window_event(event.window, input);
        break;
      case SDL_SYSWMEVENT:
        loss_->note_event(event);
        break;
      case SDL_QUIT:
        input_.flush(input);
        if (loss_->quit_was_loss() && end_if_lost(input)) return;
        input.close_requested();
        return;
      default:
        break;
    }
    if (end_if_lost(input)) return;
  }
  input_.flush(input);
  if (end_if_lost(input)) return;
  if (wayland_ && have_frame_) wayland_->catch_up(image_);
}

void SdlDisplay::wait_input(uint64_t timeout_us) {
  if (display_lost()) return;
  // Round up: a wait cut to 0 ms would spin until the deadline.
  int timeout_ms = static_cast<int>(std::min<uint64_t>((timeout_us + 999) / 1000, INT_MAX));
  if (timeout_ms <= 0) return;
  HostLeakScope host;
  SDL_WaitEventTimeout(nullptr, timeout_ms);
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

std::unique_ptr<Display> create_sdl_window(int scale, const Speaker& speaker, std::string& error) {
  error.clear();
  auto display = std::make_unique<SdlDisplay>(scale, speaker, error);
  if (!error.empty()) return nullptr;
  return display;
}

}  // namespace pc
