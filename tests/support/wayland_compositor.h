#pragma once
// A Wayland compositor of a test's own: weston on its X11 backend inside an Xvfb server of
// its own (weston's headless backend has no seat, and SDL 2.26's Wayland driver cannot
// start without one), with a private runtime directory. Its output is an X window, so the
// X tools see and type into what the Wayland clients show. Both end with the object.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/rgb_picture.h"
#include "tests/support/x_server.h"

namespace lmd_test {

class WaylandCompositor {
 public:
  static constexpr const char* SOCKET = "lmd-test-wayland";
  // A place of the X screen beyond the compositor's 1024x600 output.
  static constexpr const char* OUTSIDE_X = "1279";
  static constexpr const char* OUTSIDE_Y = "1023";
  // A client's first frame, drawn through SDL's renderer on Mesa's software GL, can take a
  // loaded machine longer than an X window's.
  static constexpr std::chrono::seconds FIRST_FRAME_LIMIT = 3 * XServer::LIMIT;

  // `scratch` holds the runtime directory, weston's log and the X server's files.
  explicit WaylandCompositor(const std::filesystem::path& scratch)
      : scratch_(scratch), runtime_(scratch / "runtime"), server_(scratch, "1280x1024x24") {
    if (server_.display().empty()) return;
    std::filesystem::create_directories(runtime_);
    // Wayland insists on a runtime directory only its owner may enter.
    chmod(runtime_.c_str(), 0700);
    // No animations: a window shows at once where it stays.
    std::ofstream(scratch / "weston.ini")
        << "[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\n";
    ChildOptions options;
    options.argv = {"weston",
                    "--config=" + (scratch / "weston.ini").string(),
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

  // The compositor's output as the X server shows it; false if it could not be taken.
  bool picture(RgbImage& image) const {
    std::filesystem::path file = scratch_ / "output.png";
    std::string error;
    return server_.tool({"import", "-window", "root", "png24:" + file.string()}) &&
           read_rgb_png(file, image, error);
  }

  // Pointer and buttons as a person uses them, at (x, y) of the output: weston's X11
  // backend turns the X server's events into those of its Wayland seat. `tool` is the rest
  // of xdotool's command line after the move, such as {"click", "1"}.
  // The pointer off the output, so that no window has it.
  bool pointer_away() const {
    return server_.tool({"xdotool", "mousemove", OUTSIDE_X, OUTSIDE_Y}).has_value();
  }

  bool pointer(int x, int y, const std::vector<std::string>& tool = {}) const {
    // From outside the output: weston's seat takes the pointer's place from its entering
    // the output, and can miss moves within it (its pointer then stays at (0,0)).
    std::vector<std::string> args = {"xdotool",   "mousemove",       OUTSIDE_X,        OUTSIDE_Y,
                                     "mousemove", std::to_string(x), std::to_string(y)};
    args.insert(args.end(), tool.begin(), tool.end());
    return server_.tool(args).has_value();
  }

 private:
  std::filesystem::path scratch_;
  std::filesystem::path runtime_;
  XServer server_;
  std::unique_ptr<ChildProcess> compositor_;
  bool ready_ = false;
};

}  // namespace lmd_test
