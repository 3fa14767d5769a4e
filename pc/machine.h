#pragma once
// The virtual PC: its devices, and the service points at which host input becomes
// interrupts and the screen reaches the display. The program runs on one thread; the
// machine calls the program's interrupt handlers only from service(), idle() and
// delay_ms(), the places where a DOS program gives the PC control.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/bios/bios_data_area.h"
#include "pc/bios/bios_keyboard.h"
#include "pc/bios/mouse_driver.h"
#include "pc/bios/timer.h"
#include "pc/config.h"
#include "pc/dos/dos_drives.h"
#include "pc/dos/dos_session.h"
#include "pc/hardware/interrupt_vectors.h"
#include "pc/hardware/speaker.h"
#include "pc/hardware/vga.h"
#include "pc/host/display.h"
#include "pc/script/input_script.h"

namespace pc {

// The keyboard controller's data port: the last scan code the keyboard sent.
inline constexpr uint16_t KEYBOARD_DATA_PORT = 0x60;

// The running program's name, which the PC puts before its own lines on standard error.
const char* program_name();

class ScriptPlayer;

class Machine final : public HostInput {
 public:
  explicit Machine(const MachineConfig& config);
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Vga& vga() { return vga_; }
  BiosDataArea& bda() { return bda_; }
  InterruptVectors& vectors() { return vectors_; }
  BiosKeyboard& keyboard() { return keyboard_; }
  Timer& timer() { return timer_; }
  MouseDriver& mouse() { return mouse_; }
  Speaker& speaker() { return speaker_; }
  DosDrives& drives() { return drives_; }

  // Graphics mode opens the display (window or headless); text mode closes it.
  bool enter_graphics(std::string& error);
  // Graphics mode on a display of the caller's (tests).
  void enter_graphics(std::unique_ptr<Display> display);
  void leave_graphics();
  bool in_graphics() const { return display_ != nullptr; }
  Display* display() { return display_.get(); }

  // Service point: the screen as the program left it is presented if it changed, then
  // pending host input becomes interrupts. What the program draws for that input is
  // presented at its next service point, not a frame of the input's pointer before it.
  void service();
  // The program has nothing to do: service, then, unless input came meanwhile, wait for
  // host input, a signal or a frame that is due (in a window at most half a second). With a script,
  // delivers its next step instead of the wait; a used-up script ends the run (124).
  void idle();
  // Lets `ms` milliseconds pass, servicing the host meanwhile.
  void delay_ms(unsigned ms);

  // HostInput: called by displays and scripts at service points.
  void scan_code(uint8_t code) override;
  void mouse_moved(int x, int y) override;
  void mouse_button(MouseButton button, bool down) override;
  void close_requested() override;

  // Virtual time: let `us` pass, with the typematic repeats of a held key on the way.
  void advance_time_us(uint64_t us);
  // A physical key goes down or up: its scan codes (the extended prefix first) reach the
  // keyboard as they would from the host. Scripts press their keys here.
  void deliver_key(PhysicalKey key, bool down);
  // A key held down by a script repeats as the keyboard's typematic would.
  void hold_key(std::optional<PhysicalKey> key);
  const std::optional<PhysicalKey>& held_key() const { return held_key_; }

  uint8_t read_port(uint16_t port) const;
  // What the program wants done when the user closes the window (default: exit 0).
  void set_close_handler(void (*handler)()) { close_handler_ = handler; }

  // Far heap: bytes that may still be allocated (tests shrink it).
  uint64_t far_heap_free = UINT64_MAX;

  // LMD_INPUT names several scripts and this start of the session comes after the last.
  bool scripts_used_up() const { return scripts_used_up_; }

  // Under the batch runner: LMD_SESSION names its session file.
  bool in_batch_session() const { return !config_.session_file.empty(); }
  // The option file the program has written for the raytracer this round, by its host
  // path: the session says so at the exit (dos_session.h), and only that file is rendered;
  // `round` says whether the round is a render or a preview.
  void note_option_file(std::string host_path, OptionRound round) {
    option_file_ = std::move(host_path);
    option_round_ = round;
  }

  // Ends the process: session saved, display closed.
  [[noreturn]] void exit_process(int code);
  // Ends the process after a failure of the program's own. Under the batch runner, whose
  // start batch runs POV-Ray on every exit code but 0, with 0, so that the batch ends;
  // else with `code`.
  [[noreturn]] void exit_after_failure(int code);
  void shutdown();

  // DOS's own INT 1Bh handler saw Ctrl-Break: INT 23h follows at the next service point.
  void note_dos_break() { dos_break_ = true; }
  // Sets an interrupt vector as a program's setvect does.
  void set_vector(int number, InterruptHandler handler);
  // Makes SIGINT reach vector 23h while the program has it hooked (the booted machine).
  void route_interrupt_signal();
  // SIGINT arrived (async-signal-safe).
  static void note_interrupt_signal();

 private:
  bool frame_unpresented();
  void present_if_due();
  // How long until a changed frame may be presented; UINT64_MAX when none waits.
  uint64_t us_to_present();
  // How long a wait for host input may last: until a frame is due, or no deadline.
  uint64_t us_to_wake();
  void wait_host(uint64_t timeout_us);
  void choose_session_script();

  MachineConfig config_;
  Vga vga_;
  BiosDataArea bda_;
  InterruptVectors vectors_;
  BiosKeyboard keyboard_;
  Timer timer_;
  MouseDriver mouse_;
  Speaker speaker_;
  DosDrives drives_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<ScriptPlayer> script_;
  uint8_t keyboard_data_ = 0;  // what KEYBOARD_DATA_PORT reads
  void (*close_handler_)() = nullptr;
  bool closing_ = false;
  bool dos_break_ = false;
  bool routes_interrupt_signal_ = false;

  uint64_t presented_generation_ = 0;
  bool pointer_dirty_ = true;
  uint64_t last_present_us_ = 0;
  uint64_t host_inputs_ = 0;  // calls through HostInput, so idle sees that input came

  std::optional<PhysicalKey> held_key_;
  uint64_t next_repeat_us_ = 0;
  bool shut_down_ = false;
  bool scripts_used_up_ = false;
  std::string option_file_;
  OptionRound option_round_ = OptionRound::render;
};

// The machine the program runs on. On first use without one it boots from the process
// environment: warnings on standard error, exit code 2 for a bad script (0 under the batch
// runner, as for every failure of the program's own).
Machine& machine();
bool machine_booted();

// Makes `config`'s machine current for the scope's life (tests, benchmarks).
class MachineScope {
 public:
  explicit MachineScope(const MachineConfig& config);
  ~MachineScope();
  Machine& operator*() { return *machine_; }
  Machine* operator->() { return machine_.get(); }

 private:
  std::unique_ptr<Machine> machine_;
  Machine* previous_;
};

// A headless machine on virtual time with no script, for tests.
MachineConfig headless_test_config();

}  // namespace pc
