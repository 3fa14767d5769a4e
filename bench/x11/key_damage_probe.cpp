// What a key does to a window as the X server sees it: keys go in through XTest, and the
// window's repaints come back through XDamage (raw rectangles, every one reported). For
// each key: the time from sending it to the first repaint, and every rectangle the client
// sent. Run it against a window named LUMIDESK on the display of DISPLAY:
//   key_damage_probe [ROUNDS] [KEY_A KEY_B]   (keys by keysym name; default Down and Up)
// The keys alternate. The window gets the input focus; the pointer is left where it is.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto QUIET = std::chrono::milliseconds(250);
constexpr auto FIND_LIMIT = std::chrono::seconds(10);

Window find_named(Display* display, Window under, const char* name) {
  char* title = nullptr;
  if (XFetchName(display, under, &title) && title) {
    bool match = std::strcmp(title, name) == 0;
    XFree(title);
    if (match) return under;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = find_named(display, children[i], name);
  if (children) XFree(children);
  return found;
}

struct Repaint {
  double at_ms;
  XRectangle area;
};

// Damage events until none came for QUIET (or `limit` passed).
std::vector<Repaint> collect(Display* display, int damage_base, Clock::time_point since,
                             std::chrono::milliseconds limit) {
  std::vector<Repaint> repaints;
  Clock::time_point last = Clock::now(), end = Clock::now() + limit;
  while (Clock::now() - last < QUIET && Clock::now() < end) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != damage_base + XDamageNotify) continue;
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      last = Clock::now();
      repaints.push_back(
          {std::chrono::duration<double, std::milli>(last - since).count(), damage.area});
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 10);
  }
  return repaints;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  const char* keys[2] = {argc > 3 ? argv[2] : "Down", argc > 3 ? argv[3] : "Up"};
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "key_damage_probe: no X display\n");
    return 1;
  }
  int damage_base = 0, damage_error = 0, xtest[4];
  if (!XDamageQueryExtension(display, &damage_base, &damage_error) ||
      !XTestQueryExtension(display, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
    std::fprintf(stderr, "key_damage_probe: the X server lacks XDamage or XTest\n");
    return 1;
  }
  Window window = 0;
  for (auto end = Clock::now() + FIND_LIMIT; !window && Clock::now() < end;) {
    window = find_named(display, DefaultRootWindow(display), "LUMIDESK");
    if (!window) poll(nullptr, 0, 50);
  }
  if (!window) {
    std::fprintf(stderr, "key_damage_probe: no window named LUMIDESK\n");
    return 1;
  }
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  XDamageCreate(display, window, XDamageReportRawRectangles);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  collect(display, damage_base, Clock::now(), std::chrono::seconds(5));
  std::printf("window %dx%d\n", attributes.width, attributes.height);

  std::vector<double> latencies;
  long most_pixels = 0;
  for (int round = 0; round < rounds; ++round) {
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keys[round % 2]));
    Clock::time_point sent = Clock::now();
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XFlush(display);
    std::vector<Repaint> repaints = collect(display, damage_base, sent, std::chrono::seconds(2));
    if (repaints.empty()) {
      std::printf("%-5s no repaint\n", keys[round % 2]);
      continue;
    }
    latencies.push_back(repaints.front().at_ms);
    long pixels = 0;
    std::string areas;
    for (const Repaint& r : repaints) {
      pixels += static_cast<long>(r.area.width) * r.area.height;
      char area[64];
      std::snprintf(area, sizeof area, " %ux%u+%d+%d", r.area.width, r.area.height, r.area.x,
                    r.area.y);
      areas += area;
    }
    most_pixels = std::max(most_pixels, pixels);
    std::printf("%-5s first repaint after %.2f ms; %zu rectangle(s), %ld pixels:%s\n",
                keys[round % 2], repaints.front().at_ms, repaints.size(), pixels, areas.c_str());
  }
  if (latencies.empty()) return 1;
  std::sort(latencies.begin(), latencies.end());
  std::printf(
      "key to repaint through the X server: median %.2f ms, slowest %.2f ms over %zu keys; "
      "at most %ld of %d window pixels sent for one key\n",
      latencies[latencies.size() / 2], latencies.back(), latencies.size(), most_pixels,
      attributes.width * attributes.height);
  XCloseDisplay(display);
  return 0;
}
