#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "pc/host/host_leak_scope.h"
#include "pc/host/sdl_display.h"
#include "pc/host/sdl_window_entry.h"

namespace pc {

namespace {

// The directory of the running program, from the kernel's own link to it: the module is
// installed beside the programs wherever they are.
std::string program_directory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  std::string text(path, static_cast<size_t>(length));
  size_t slash = text.rfind('/');
  return slash == std::string::npos ? "" : text.substr(0, slash);
}

// Loaded once and kept for the process's life: SDL keeps threads and hooks of its own.
OpenWindowEntry load_window_module(std::string& error) {
  static OpenWindowEntry entry = nullptr;
  static std::string load_error;
  if (entry || !load_error.empty()) {
    error = load_error;
    return entry;
  }
  std::string directory = program_directory();
  std::string path = (directory.empty() ? std::string(".") : directory) + "/" + WINDOW_MODULE_FILE;
  HostLeakScope host;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    load_error = "the window module cannot be loaded: " + std::string(why ? why : path);
  } else if (!(entry = reinterpret_cast<OpenWindowEntry>(dlsym(module, WINDOW_ENTRY_SYMBOL)))) {
    load_error = "the window module " + path + " has no " + WINDOW_ENTRY_SYMBOL;
  }
  error = load_error;
  return entry;
}

}  // namespace

std::unique_ptr<Display> open_sdl_window(int scale, const Speaker& speaker, std::string& error) {
  error.clear();
  OpenWindowEntry entry = load_window_module(error);
  if (!entry) return nullptr;
  std::unique_ptr<Display> window(entry(scale, speaker, error));
  if (!window && error.empty()) error = "no window was opened";
  return window;
}

}  // namespace pc

#ifdef LMD_LEAK_CHECKS
// Read by LeakSanitizer at its check. On Wayland libdecor's title bar (when a user turns it
// on with SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=1) lays out its text with Pango, which matches
// fonts on a thread of its own, where a HostLeakScope cannot reach; fontconfig keeps what it
// matched until the end.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// Without this LeakSanitizer lists the leaks it passed over on standard error, where the
// program's own lines go.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif
