#pragma once
// A Wayland compositor of a test's own: weston on its X11 backend inside an Xvfb server of
// its own (weston's headless backend has no seat, and SDL 2.26's Wayland driver cannot
// start without one), with a private runtime directory. Its output is an X window, so the
// X tools see and type into what the Wayland clients show. Both end with the object.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/x_server.h"

namespace lmd_test {

class WaylandCompositor {
 public:
  static constexpr const char* SOCKET = "lmd-test-wayland";
  // A client's first frame, drawn through SDL's renderer on Mesa's software GL, can take a
  // loaded machine longer than an X window's.
  static constexpr std::chrono::seconds FIRST_FRAME_LIMIT = 3 * XServer::LIMIT;

  // `scratch` holds the runtime directory, weston's log and the X server's files.
  explicit WaylandCompositor(const std::filesystem::path& scratch)
      : runtime_(scratch / "runtime"), server_(scratch, "1280x1024x24") {
    if (server_.display().empty()) return;
    std::filesystem::create_directories(runtime_);
    // Wayland insists on a runtime directory only its owner may enter.
    chmod(runtime_.c_str(), 0700);
    ChildOptions options;
    options.argv = {"weston",
                    "--backend=x11-backend.so",
                    std::string("--socket=") + SOCKET,
                    "--idle-time=0",
                    "--width=1024",
                    "--height=600"};
    options.variables = {"DISPLAY=" + server_.display(), "XDG_RUNTIME_DIR=" + runtime_.string()};
    options.output = scratch / "weston.log";
    compositor_ = std::make_unique<ChildProcess>(options);
    // weston makes its socket once it takes clients.
    for (auto deadline = std::chrono::steady_clock::now() + XServer::LIMIT;
         std::chrono::steady_clock::now() < deadline && compositor_->running();
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
      if (std::filesystem::exists(runtime_ / SOCKET)) {
        ready_ = true;
        return;
      }
    }
  }

  bool ready() const { return ready_; }
  // What a Wayland client needs to reach the compositor; no DISPLAY among them.
  std::vector<std::string> client_variables() const {
    return {std::string("WAYLAND_DISPLAY=") + SOCKET, "XDG_RUNTIME_DIR=" + runtime_.string()};
  }
  void kill_compositor() { compositor_.reset(); }

  // Whether the compositor's output shows a pixel of `colour` ("#AA00AA").
  bool shows(const std::string& colour) const {
    std::optional<std::string> histogram = server_.tool(
        {"import", "-window", "root", "-depth", "8", "-format", "%c", "histogram:info:-"});
    return histogram && histogram->find(") " + colour + " ") != std::string::npos;
  }

  // Types `key` (xdotool's name) with the pointer over the middle of the compositor's
  // output, where a new window opens and which has the keyboard.
  bool type_key(const std::string& key) const {
    return server_.tool({"xdotool", "mousemove", "512", "300", "key", key}).has_value();
  }

 private:
  std::filesystem::path runtime_;
  XServer server_;
  std::unique_ptr<ChildProcess> compositor_;
  bool ready_ = false;
};

}  // namespace lmd_test
