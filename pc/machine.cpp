#include "pc/machine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "pc/dos/dos_session.h"
#include "pc/files/printable.h"
#include "pc/hardware/scan_codes.h"
#include "pc/host/headless_display.h"
#include "pc/host/interrupt_signal.h"
#include "pc/host/sdl_display.h"
#include "pc/script_player.h"

namespace pc {

namespace {

Machine* current_machine = nullptr;

// Where no batch runner's start batch would take them for render requests.
constexpr int BAD_SCRIPT_EXIT_CODE = 2;
constexpr int SCRIPT_USED_UP_EXIT_CODE = 124;

// Typematic: first repeat after 500 ms, then about 10.9 a second.
constexpr uint64_t TYPEMATIC_DELAY_US = 500000;
constexpr uint64_t TYPEMATIC_PERIOD_US = 92000;

// Nothing on this machine needs a timer tick while the program waits: the tick count is
// worked out from the host clock whenever it is read, and no timer interrupt is delivered.
// A window still looks in twice a second, so a signal the toolkit's own wait passed over
// is seen in time.
constexpr uint64_t WINDOW_IDLE_WAKE_US = 500000;

uint64_t steady_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The BIOS's own INT 09h handler, the one a program's keyboard hook chains to.
void bios_keyboard_interrupt() {
  Machine& m = machine();
  m.keyboard().handle_scan_code(m.read_port(KEYBOARD_DATA_PORT));
}

// DOS's INT 1Bh: note the break so DOS raises INT 23h at its next chance.
void dos_ctrl_break_interrupt() { machine().note_dos_break(); }

// DOS's INT 23h: end the program.
void dos_ctrl_c_interrupt() { machine().exit_process(0); }

// DOS's INT 24h: no prompt on this machine, the call fails.
void dos_critical_error_interrupt() {
  machine().drives().critical_errors().answer(CriticalAnswer::Fail);
}

void on_sigint(int) { Machine::note_interrupt_signal(); }

void shutdown_current() {
  if (current_machine) current_machine->shutdown();
}

// "Abort" in a critical error ends the program.
void dos_abort_program(int drive) {
  std::fprintf(stderr, "%s: drive %c: is not ready; the program was aborted\n", program_name(),
               'A' + drive);
  machine().exit_process(CRITICAL_ABORT_EXIT_CODE);
}

Machine* boot_from_environment() {
  ConfigProblems problems;
  MachineConfig config = read_machine_config(process_environment(), problems);
  // The messages quote the environment and files; escaping here again changes nothing
  // that was escaped already.
  for (const std::string& warning : problems.warnings)
    std::fprintf(stderr, "%s: %s\n", program_name(), printable(warning).c_str());
  if (!problems.fatal.empty()) {
    std::fprintf(stderr, "%s: %s\n", program_name(), printable(problems.fatal).c_str());
    // Exit code 2 is a preview request to a start batch: under the batch runner the run
    // ends with 0, so that the batch ends instead of rendering an old option file.
    std::exit(config.session_file.empty() ? BAD_SCRIPT_EXIT_CODE : 0);
  }
  auto* booted = new Machine(config);
  current_machine = booted;
  booted->route_interrupt_signal();
  std::atexit(shutdown_current);
  if (booted->scripts_used_up()) {
    // So that a start batch that loops on the program ends.
    std::fprintf(stderr, "%s: LMD_INPUT: all %zu scripts have been played; ending at once\n",
                 program_name(), config.scripts.size());
    booted->exit_process(0);
  }
  return booted;
}

}  // namespace

const char* program_name() {
  return ::program_invocation_short_name ? ::program_invocation_short_name : "lmd";
}

Machine::Machine(const MachineConfig& config)
    : config_(config),
      keyboard_(bda_, vectors_),
      timer_(config.time, bda_),
      mouse_(config.mouse_installed),
      drives_(config.drives, vectors_) {
  vectors_.set(vec::KEYBOARD, bios_keyboard_interrupt);
  vectors_.set(vec::CTRL_BREAK, dos_ctrl_break_interrupt);
  vectors_.set(vec::CTRL_C, dos_ctrl_c_interrupt);
  vectors_.set(vec::CRITICAL_ERROR, dos_critical_error_interrupt);
  drives_.set_abort_handler(dos_abort_program);
  std::vector<std::string> notes;
  start_dos_drives(drives_, config.drives.start_dir, config.session_file, notes);
  // The notes quote host names and the session file; escaped, as every line that quotes
  // something from outside is.
  for (const std::string& note : notes)
    std::fprintf(stderr, "%s: %s\n", program_name(), printable(note).c_str());
  // Equipment word: floppies present, bits 6-7 their count - 1, 80x25 colour video.
  uint16_t equipment = 0x0021 | static_cast<uint16_t>((config.drives.floppies >= 2 ? 1 : 0) << 6);
  bda_.set_word(bda::EQUIPMENT_WORD, equipment);
  if (config_.scripts.size() > 1 && !config_.session_file.empty()) choose_session_script();
  // A script that was named but holds no step is used up at once: the run ends at the
  // first wait instead of waiting on virtual time for ever.
  if (!config_.script.empty() || !config_.script_path.empty())
    script_ = std::make_unique<ScriptPlayer>(config_.script);
}

// The n-th start in a session plays the n-th script. The count is saved at once, so a
// start that never reaches its exit still uses its script up.
void Machine::choose_session_script() {
  DosSession session;
  std::string error;
  if (!read_dos_session(config_.session_file, session, error)) session.scripts_played = 0;
  if (session.scripts_played >= config_.scripts.size()) {
    scripts_used_up_ = true;
    config_.script.clear();
    return;
  }
  config_.script = config_.scripts[session.scripts_played];
  DosSession now = capture_dos_session(drives_);
  now.scripts_played = session.scripts_played + 1;
  now.option_file = std::move(session.option_file);
  now.option_round = session.option_round;
  now.other_lines = std::move(session.other_lines);
  if (!write_dos_session(config_.session_file, now, error))
    std::fprintf(stderr, "%s: %s: %s\n", program_name(), SESSION_VARIABLE, error.c_str());
}

Machine::~Machine() = default;

bool Machine::enter_graphics(std::string& error) {
  if (display_) return true;
  if (config_.video == VideoMode::Headless) {
    enter_graphics(std::make_unique<HeadlessDisplay>());
    return true;
  }
  std::unique_ptr<Display> window = open_sdl_window(config_.scale, speaker_, error);
  if (!window) return false;
  enter_graphics(std::move(window));
  return true;
}

void Machine::enter_graphics(std::unique_ptr<Display> display) {
  display_ = std::move(display);
  vga_.reset_palette();
  vga_.clear();
  vga_.set_refresh(true);
  presented_generation_ = 0;
  pointer_dirty_ = true;
}

void Machine::leave_graphics() {
  display_.reset();
  vga_.reset_palette();
}

uint8_t Machine::read_port(uint16_t port) const {
  return port == KEYBOARD_DATA_PORT ? keyboard_data_ : 0xFF;
}

void Machine::note_interrupt_signal() { pc::note_interrupt_signal(); }

void Machine::route_interrupt_signal() {
  routes_interrupt_signal_ = true;
  set_vector(vec::CTRL_C, vectors_.get(vec::CTRL_C));
}

void Machine::set_vector(int number, InterruptHandler handler) {
  vectors_.set(number, handler);
  if (number != vec::CTRL_C || !routes_interrupt_signal_) return;
  // While DOS's own 23h is in place, SIGINT ends the process as that handler would;
  // once the program hooks 23h, SIGINT reaches its handler instead.
  struct sigaction action {};
  action.sa_handler = handler == dos_ctrl_c_interrupt ? SIG_DFL : on_sigint;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

void Machine::scan_code(uint8_t code) {
  ++host_inputs_;
  keyboard_data_ = code;
  timer_.update();
  vectors_.raise(vec::KEYBOARD);
}

void Machine::mouse_moved(int x, int y) {
  ++host_inputs_;
  timer_.update();
  mouse_.host_moved(x, y);
}

void Machine::mouse_button(MouseButton button, bool down) {
  ++host_inputs_;
  timer_.update();
  mouse_.host_button(button, down);
}

void Machine::close_requested() {
  if (closing_) return;
  closing_ = true;
  if (close_handler_) close_handler_();
  exit_process(0);
}

void Machine::hold_key(std::optional<PhysicalKey> key) {
  held_key_ = key;
  next_repeat_us_ = timer_.now_us() + TYPEMATIC_DELAY_US;
}

void Machine::deliver_key(PhysicalKey key, bool down) {
  if (key.extended) scan_code(make::EXTENDED_PREFIX);
  scan_code(down ? key.make : static_cast<uint8_t>(key.make | make::RELEASE));
}

void Machine::advance_time_us(uint64_t us) {
  uint64_t target = timer_.now_us() + us;
  while (held_key_ && next_repeat_us_ <= target) {
    timer_.advance_us(next_repeat_us_ > timer_.now_us() ? next_repeat_us_ - timer_.now_us() : 0);
    next_repeat_us_ += TYPEMATIC_PERIOD_US;
    deliver_key(*held_key_, true);
  }
  uint64_t now = timer_.now_us();
  if (target > now) timer_.advance_us(target - now);
}

bool Machine::frame_unpresented() {
  if (mouse_.take_pointer_changed()) pointer_dirty_ = true;
  return vga_.generation() != presented_generation_ || pointer_dirty_;
}

void Machine::present_if_due() {
  if (!display_ || !frame_unpresented()) return;
  uint64_t now = steady_us();
  if (now - last_present_us_ < display_->refresh_interval_us()) return;
  PointerState pointer{mouse_.pointer_shown(), mouse_.x(), mouse_.y()};
  display_->present(vga_, pointer);
  presented_generation_ = vga_.generation();
  pointer_dirty_ = false;
  last_present_us_ = now;
}

uint64_t Machine::us_to_present() {
  if (!display_ || !frame_unpresented()) return UINT64_MAX;
  uint64_t since = steady_us() - last_present_us_;
  uint64_t interval = display_->refresh_interval_us();
  return since < interval ? interval - since : 0;
}

// Presenting before the input goes in keeps a frame of the moved pointer over the old
// picture from taking the refresh slot that the program's answer to the input needs.
void Machine::service() {
  timer_.update();
  present_if_due();
  if (take_interrupt_signal()) vectors_.raise(vec::CTRL_C);
  if (dos_break_) {
    dos_break_ = false;
    vectors_.raise(vec::CTRL_C);
  }
  if (display_) display_->poll_input(*this);
}

void Machine::idle() {
  uint64_t inputs = host_inputs_;
  service();
  // Input that came while the program worked is for it to act on now, not after a tick.
  if (host_inputs_ != inputs) return;
  if (script_) {
    if (!script_->deliver_next(*this)) {
      std::fprintf(stderr, "%s: the input script is used up while the program waits for input\n",
                   program_name());
      // The run ends here, not through the program: keep what DOS keeps (the session),
      // but run none of the program's own exit handlers. Under the batch runner with 0,
      // the code that ends its start batch.
      std::fflush(nullptr);
      shutdown();
      std::_Exit(in_batch_session() ? 0 : SCRIPT_USED_UP_EXIT_CODE);
    }
    service();
    return;
  }
  if (timer_.mode() == TimeMode::Virtual) {
    advance_time_us(timer_.us_to_next_tick());
  } else {
    wait_host(us_to_wake());
  }
  service();
}

uint64_t Machine::us_to_wake() {
  // In text mode no display brings input; a tick passes as the BIOS's own wait lets it.
  if (!display_) return timer_.us_to_next_tick();
  uint64_t wake = us_to_present();
  if (config_.video == VideoMode::Window) wake = std::min(wake, WINDOW_IDLE_WAKE_US);
  return wake;
}

void Machine::wait_host(uint64_t timeout_us) {
  if (display_)
    display_->wait_input(timeout_us);
  else
    sleep_until_signal(timeout_us);
}

void Machine::delay_ms(unsigned ms) {
  if (timer_.mode() == TimeMode::Virtual) {
    advance_time_us(static_cast<uint64_t>(ms) * 1000);
    service();
    return;
  }
  uint64_t deadline = steady_us() + static_cast<uint64_t>(ms) * 1000;
  while (true) {
    service();
    uint64_t now = steady_us();
    if (now >= deadline) break;
    // A pointer the last service point moved is shown when its refresh slot comes.
    wait_host(std::min(deadline - now, us_to_wake()));
  }
}

void Machine::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  display_.reset();
  std::string error;
  if (!config_.session_file.empty() &&
      !save_program_session(config_.session_file, drives_, option_file_, option_round_, error))
    std::fprintf(stderr, "%s: %s: %s\n", program_name(), SESSION_VARIABLE, error.c_str());
}

void Machine::exit_process(int code) {
  shutdown();
  std::fflush(nullptr);
  std::exit(code);
}

void Machine::exit_after_failure(int code) {
  option_file_.clear();
  exit_process(in_batch_session() ? 0 : code);
}

Machine& machine() {
  if (!current_machine) boot_from_environment();
  return *current_machine;
}

bool machine_booted() { return current_machine != nullptr; }

MachineScope::MachineScope(const MachineConfig& config)
    : machine_(std::make_unique<Machine>(config)), previous_(current_machine) {
  current_machine = machine_.get();
}

MachineScope::~MachineScope() { current_machine = previous_; }

MachineConfig headless_test_config() {
  MachineConfig config;
  config.video = VideoMode::Headless;
  config.video_set = true;
  config.time = TimeMode::Virtual;
  return config;
}

}  // namespace pc
