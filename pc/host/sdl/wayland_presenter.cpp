/*
 * Shows the picture in a Wayland window through shared-memory buffers on a subsurface laid over
 * SDL's own surface, which holds only black. Creation binds the compositor's globals and makes the
 * subsurface. After that a present marks the changed rows as stale in the buffers, takes one the
 * compositor is not using, redraws its stale rows and commits it. When no buffer can be had, the
 * change stays owed until a later present or catch_up delivers it. Buffer releases arrive on a
 * private event queue, so they are noticed only when this code dispatches it.
 */
#include "pc/host/sdl/wayland_presenter.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "pc/host/host_leak_scope.h"

namespace pc {

namespace {

// How long a present waits for the compositor to give a buffer back before it leaves the
// change to the next service point.
constexpr std::chrono::milliseconds RELEASE_WAIT{100};

// The smallest single range that covers both, gap included: {10, 20} and {400, 410} give {10,
// 410}. Empty ranges are passed over because their bounds would count too: {0, 0} with {300, 310}
// would become {0, 310}.
RowRange joined(RowRange a, RowRange b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

template <class T>
void bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t version,
          T*& global) {
  // The first global of a kind wins; binding a second would overwrite the pointer and leak the
  // first proxy.
  if (!global) global = static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t version) {
  // Runs inside the roundtrip of bind_globals. A bind may not ask for more than the compositor
  // offers, hence the minimum: an offer of 6 is bound as 4, an offer of 3 as 3, and hand_over
  // picks its damage request by that version.
  auto& globals = *static_cast<WaylandGlobals*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0)
    bind(registry, name, wl_shm_interface, 1, globals.shm);
  else if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    bind(registry, name, wl_compositor_interface, std::min(version, 4u), globals.compositor);
  else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
    bind(registry, name, wl_subcompositor_interface, 1, globals.subcompositor);
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener REGISTRY_LISTENER{on_global, on_global_remove};

}  // namespace

std::unique_ptr<WaylandPresenter> WaylandPresenter::create(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  HostLeakScope host;
  std::unique_ptr<WaylandPresenter> presenter(
      new WaylandPresenter(info.info.wl.display, info.info.wl.surface));
  // A half-built presenter is cleaned up by its destructor, which skips whatever is still null.
  // The caller takes null as the cue to use SDL's window surface instead.
  if (!presenter->bind_globals() || !presenter->make_picture_surface()) return nullptr;
  return presenter;
}

WaylandPresenter::WaylandPresenter(wl_display* display, wl_surface* window_surface)
    : display_(display),
      window_surface_(window_surface),
      queue_(wl_display_create_queue(display)) {}

// The queue goes last, after the proxies attached to it. The display and the window's surface
// belong to SDL and are left alone.
WaylandPresenter::~WaylandPresenter() {
  HostLeakScope host;
  for (Buffer& buffer : buffers_) drop_buffer(buffer);
  drop_buffer(backdrop_);
  if (subsurface_) wl_subsurface_destroy(subsurface_);
  if (surface_) wl_surface_destroy(surface_);
  if (globals_.subcompositor) wl_subcompositor_destroy(globals_.subcompositor);
  if (globals_.compositor) wl_compositor_destroy(globals_.compositor);
  if (globals_.shm) wl_shm_destroy(globals_.shm);
  if (registry_) wl_registry_destroy(registry_);
  if (queue_) wl_event_queue_destroy(queue_);
}

bool WaylandPresenter::bind_globals() {
  if (!queue_) return false;
  // The registry and what comes of it report on our queue, which SDL never dispatches.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (!wrapper) return false;
  // Objects inherit the queue of the proxy that creates them. Setting it on a wrapper beforehand
  // means no registry event can land on SDL's queue, and the display's own queue stays unchanged.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
  registry_ = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  if (!registry_) return false;
  wl_registry_add_listener(registry_, &REGISTRY_LISTENER, &globals_);
  // The compositor announces its globals before it answers the roundtrip, so one is enough to fill
  // globals_.
  if (wl_display_roundtrip_queue(display_, queue_) < 0) return false;
  return globals_.shm && globals_.compositor && globals_.subcompositor;
}

bool WaylandPresenter::make_picture_surface() {
  surface_ = wl_compositor_create_surface(globals_.compositor);
  if (!surface_) return false;
  subsurface_ = wl_subcompositor_get_subsurface(globals_.subcompositor, surface_, window_surface_);
  if (!subsurface_) return false;
  // Its own commits show at once, not with SDL's next commit of the window's surface.
  wl_subsurface_set_desync(subsurface_);
  // Pointer events go to the window's surface beneath, where SDL takes them.
  wl_region* nowhere = wl_compositor_create_region(globals_.compositor);
  // A region with nothing added takes no input; a null region would mean the whole surface.
  wl_surface_set_input_region(surface_, nowhere);
  wl_region_destroy(nowhere);
  return true;
}

void WaylandPresenter::released(void* data, wl_buffer*) {
  static_cast<Buffer*>(data)->busy = false;
}

bool WaylandPresenter::make_shm_buffer(wl_shm* shm, int width, int height, Buffer& buffer) {
  static constexpr wl_buffer_listener LISTENER{released};
  const int stride = width * 4;
  buffer.bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
  int fd = memfd_create("lmd-frame", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* pixels = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(buffer.bytes)) == 0)
    pixels = mmap(nullptr, buffer.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  // The pool and the mapping each keep the memory alive, and the buffer keeps the pool's, so both
  // pool and descriptor can go at once.
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(buffer.bytes));
  buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  buffer.pixels = static_cast<uint32_t*>(pixels);
  buffer.busy = false;
  // A new buffer holds none of the picture, so its first draw must cover everything.
  buffer.whole = true;
  buffer.stale = {};
  wl_buffer_add_listener(buffer.buffer, &LISTENER, &buffer);
  return true;
}

bool WaylandPresenter::make_buffer(Buffer& buffer) {
  return make_shm_buffer(globals_.shm, width_, height_, buffer);
}

// The window's own surface holds black of the window's size (a new memory map is zero):
// it gives the window its size and SDL's surface the pointer, and it changes only when the
// window's size does.
bool WaylandPresenter::show_backdrop() {
  drop_buffer(backdrop_);
  if (!make_shm_buffer(globals_.shm, width_, height_, backdrop_)) return false;
  wl_surface_attach(window_surface_, backdrop_.buffer, 0, 0);
  wl_surface_damage(window_surface_, 0, 0, width_, height_);
  // A subsurface is shown only while its parent is, so the picture depends on this commit having
  // given the window's surface a buffer.
  wl_surface_commit(window_surface_);
  return true;
}

void WaylandPresenter::drop_buffer(Buffer& buffer) {
  // The compositor keeps what it was given of a buffer destroyed while it holds it.
  if (buffer.buffer) wl_buffer_destroy(buffer.buffer);
  if (buffer.pixels) munmap(buffer.pixels, buffer.bytes);
  buffer = Buffer{};
}

// Prefers an idle buffer, then fills an unused slot, and waits only when all slots are busy. Null
// means that the wait ran out or a new buffer could not be made.
WaylandPresenter::Buffer* WaylandPresenter::free_buffer() {
  wl_display_dispatch_queue_pending(display_, queue_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (Buffer& buffer : buffers_)
      if (buffer.buffer && !buffer.busy) return &buffer;
    for (Buffer& buffer : buffers_)
      if (!buffer.buffer) return make_buffer(buffer) ? &buffer : nullptr;
    if (attempt == 0) wait_for_release();
  }
  return nullptr;
}

void WaylandPresenter::wait_for_release() {
  auto deadline = std::chrono::steady_clock::now() + RELEASE_WAIT;
  auto any_free = [this] {
    return std::any_of(buffers_.begin(), buffers_.end(),
                       [](const Buffer& buffer) { return buffer.buffer && !buffer.busy; });
  };
  while (!any_free()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    // Reading may be prepared only while our queue is empty, so pending events are dispatched
    // first. Once prepared, each path must either read or cancel, or other threads reading this
    // display would block.
    while (wl_display_prepare_read_queue(display_, queue_) != 0)
      if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return;
    if (wl_display_flush(display_) < 0) {
      wl_display_cancel_read(display_);
      return;
    }
    pollfd ready{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) > 0) {
      if (wl_display_read_events(display_) < 0) return;
    } else {
      wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return;
  }
}

// Brings one buffer up to date with the image, which can take more rows than the latest change if
// the buffer sat out earlier presents.
void WaylandPresenter::draw(Buffer& buffer, const FrameImage& image) {
  const int scale = layout_.scale;
  const int width = std::min(SCREEN_WIDTH * scale, width_ - layout_.left);
  RowRange rows = buffer.stale;
  if (buffer.whole) {
    // Also blackens the margins around the picture, which the row loop never touches.
    std::fill_n(buffer.pixels, buffer.bytes / sizeof(uint32_t), 0u);
    rows = {0, SCREEN_HEIGHT};
  }
  for (int y = rows.first; y < rows.last; ++y) {
    const uint32_t* source = image.row(y);
    for (int copy = 0; copy < scale; ++copy) {
      int window_y = layout_.top + y * scale + copy;
      if (window_y >= height_) break;
      // Rows are width_ pixels apart: at scale 2 in a 1280-wide window without margins, screen row
      // 10 fills window rows 20 and 21, starting at pixels 25600 and 26880.
      uint32_t* out = buffer.pixels + static_cast<size_t>(window_y) * width_ + layout_.left;
      if (scale == 1) {
        std::memcpy(out, source, static_cast<size_t>(width) * sizeof(uint32_t));
        continue;
      }
      // The last column is cut at the window's edge: a width of 5 at scale 2 is filled as 2, 2 and
      // 1 pixels.
      for (int x = 0; x * scale < width; ++x)
        std::fill_n(out + x * scale, std::min(scale, width - x * scale), source[x]);
    }
  }
  buffer.whole = false;
  buffer.stale = {};
}

// `rows` is what changed since the last commit, not what draw() wrote. If buffer A showed rows 10
// to 20 and B follows with 50 to 60, B is redrawn from 10 to 60 but only 50 to 60 is damage, since
// the screen already has the rest.
void WaylandPresenter::hand_over(Buffer& buffer, RowRange rows, bool whole) {
  Damage damage{0, 0, width_, height_};
  if (!whole) {
    const int scale = layout_.scale;
    damage = {layout_.left, layout_.top + rows.first * scale,
              std::min(SCREEN_WIDTH * scale, width_ - layout_.left),
              (rows.last - rows.first) * scale};
    damage.height = std::min(damage.height, height_ - damage.y);
  }
  wl_surface_attach(surface_, buffer.buffer, 0, 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
    wl_surface_damage_buffer(surface_, damage.x, damage.y, damage.width, damage.height);
  else
    wl_surface_damage(surface_, damage.x, damage.y, damage.width, damage.height);
  wl_surface_commit(surface_);
  wl_display_flush(display_);
  // Until the release arrives the compositor may still read these pixels, so free_buffer must not
  // offer them for drawing.
  buffer.busy = true;
}

void WaylandPresenter::present(const FrameImage& image, RowRange rows, bool whole, int width,
                               int height) {
  if (width <= 0 || height <= 0) return;
  HostLeakScope host;
  if (width != width_ || height != height_) {
    for (Buffer& buffer : buffers_) drop_buffer(buffer);
    width_ = width;
    height_ = height;
    layout_ = fit_screen(width, height);
    whole = true;
    if (!show_backdrop()) {
      // No valid size equals zero, so the next present enters this branch again and retries.
      width_ = height_ = 0;
      return;
    }
  }
  rows = joined(rows, owed_);
  whole = whole || owed_whole_;
  // Every buffer lags behind by what changed since it was last drawn.
  for (Buffer& buffer : buffers_) {
    // Busy buffers are marked too; they catch up when their turn comes.
    buffer.whole = buffer.whole || whole;
    buffer.stale = joined(buffer.stale, rows);
  }
  if (!whole && rows.empty()) return;
  Buffer* buffer = free_buffer();
  if (!buffer) {
    // The buffers already remember these rows as stale; owed_ keeps them as damage for the commit
    // that finally happens.
    owed_ = rows;
    owed_whole_ = whole;
    return;
  }
  draw(*buffer, image);
  hand_over(*buffer, rows, whole);
  owed_ = {};
  owed_whole_ = false;
}

void WaylandPresenter::catch_up(const FrameImage& image) {
  // The empty range adds nothing new: present() joins in the owed rows itself, and owes them again
  // if there is still no buffer.
  if (owed_whole_ || !owed_.empty()) present(image, {}, false, width_, height_);
}

}  // namespace pc
