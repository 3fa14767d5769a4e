#pragma once
// A Wayland window's picture handed over as on X11: only the rows that changed. SDL keeps
// the window (its role, its input, its events); the picture goes into shared-memory buffers
// of our own on a sub-surface that covers SDL's surface, each with the changed band as its
// damage. SDL's own way there is its OpenGL renderer (Mesa's software one without a GPU),
// which draws and hands over the whole window at each change; and SDL marks its own
// surface damaged whole at every frame, so the picture lives on a surface of its own, over
// a black backdrop on SDL's that changes only with the window's size. Input passes through
// the picture to SDL's surface.
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/host/frame_image.h"
#include "pc/host/window_layout.h"

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;

namespace pc {

// What the compositor's registry offers that a presenter needs.
struct WaylandGlobals {
  wl_shm* shm = nullptr;
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
};

class WaylandPresenter {
 public:
  // Null where the window is not a Wayland one or the compositor offers no shared memory.
  static std::unique_ptr<WaylandPresenter> create(SDL_Window* window);
  ~WaylandPresenter();
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;

  // Shows what changed in `image`: `rows`, or the whole window with `whole` (black around
  // the screen). A window of another size than before is drawn whole.
  void present(const FrameImage& image, RowRange rows, bool whole, int width, int height);
  // Hands over what a present could not, because the compositor held every buffer then.
  void catch_up(const FrameImage& image);

 private:
  struct Damage {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    size_t bytes = 0;
    bool busy = false;  // the compositor holds it
    bool whole = true;  // must be drawn whole before its next hand-over
    RowRange stale;     // screen rows changed since it was last drawn
  };
  static constexpr size_t BUFFERS = 3;

  WaylandPresenter(wl_display* display, wl_surface* window_surface);
  bool bind_globals();
  bool make_picture_surface();
  bool show_backdrop();
  bool make_buffer(Buffer& buffer);
  static bool make_shm_buffer(wl_shm* shm, int width, int height, Buffer& buffer);
  void drop_buffer(Buffer& buffer);
  Buffer* free_buffer();
  void wait_for_release();
  void draw(Buffer& buffer, const FrameImage& image);
  void hand_over(Buffer& buffer, RowRange rows, bool whole);
  static void released(void* data, wl_buffer* buffer);

  wl_display* display_;
  wl_surface* window_surface_;       // SDL's
  wl_event_queue* queue_ = nullptr;  // our objects' events, apart from SDL's
  wl_registry* registry_ = nullptr;
  WaylandGlobals globals_;
  wl_surface* surface_ = nullptr;  // the picture's
  wl_subsurface* subsurface_ = nullptr;
  Buffer backdrop_;
  std::array<Buffer, BUFFERS> buffers_;
  int width_ = 0, height_ = 0;
  WindowLayout layout_;
  RowRange owed_;  // changed rows no buffer could take
  bool owed_whole_ = false;
};

}  // namespace pc
