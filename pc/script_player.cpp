#include "pc/script_player.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "pc/files/printable.h"
#include "pc/hardware/scan_codes.h"
#include "pc/host/screenshot.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr PhysicalKey LEFT_SHIFT_KEY{make::LEFT_SHIFT, false};

// Characters of a type step given at one wait. A program that waits for input has taken
// every key it was given; 12 characters are at most 48 key changes (Shift down, the key
// down and up, Shift up), which the smallest key queue of a program here (50 events) holds.
// All at once, a long text overflowed it and lost its end.
constexpr size_t TYPED_PER_WAIT = 12;

bool is_modifier(PhysicalKey key) {
  return !key.extended &&
         (key.make == make::LEFT_SHIFT || key.make == make::RIGHT_SHIFT || key.make == make::CTRL ||
          key.make == make::ALT || key.make == make::CAPS_LOCK || key.make == make::NUM_LOCK ||
          key.make == make::SCROLL_LOCK);
}

}  // namespace

bool ScriptPlayer::deliver_next(Machine& machine) {
  if (used_up()) return false;
  if (!run(machine, steps_[next_])) return true;
  ++next_;
  typed_ = 0;
  return true;
}

bool ScriptPlayer::type_some(Machine& machine, const ScriptStep& step) {
  size_t end = std::min(step.text.size(), typed_ + TYPED_PER_WAIT);
  for (; typed_ < end; ++typed_) {
    auto typed = key_for_character(step.text[typed_]);
    if (!typed) continue;  // the parser let no such character through
    if (typed->shift) machine.deliver_key(LEFT_SHIFT_KEY, true);
    machine.deliver_key(typed->key, true);
    machine.deliver_key(typed->key, false);
    if (typed->shift) machine.deliver_key(LEFT_SHIFT_KEY, false);
  }
  return typed_ == step.text.size();
}

bool ScriptPlayer::run(Machine& machine, const ScriptStep& step) {
  switch (step.kind) {
    case StepKind::Key:
      for (PhysicalKey modifier : step.modifiers) machine.deliver_key(modifier, true);
      machine.deliver_key(step.key, true);
      machine.deliver_key(step.key, false);
      for (auto it = step.modifiers.rbegin(); it != step.modifiers.rend(); ++it)
        machine.deliver_key(*it, false);
      break;
    case StepKind::Down:
      machine.deliver_key(step.key, true);
      if (!is_modifier(step.key)) machine.hold_key(step.key);
      break;
    case StepKind::Up:
      if (machine.held_key() == step.key) machine.hold_key(std::nullopt);
      machine.deliver_key(step.key, false);
      break;
    case StepKind::Type:
      return type_some(machine, step);
    case StepKind::Move:
      machine.mouse_moved(step.x, step.y);
      break;
    case StepKind::Click:
      machine.mouse_moved(step.x, step.y);
      machine.mouse_button(MouseButton::Left, true);
      machine.mouse_button(MouseButton::Left, false);
      break;
    case StepKind::DoubleClick:
      // The second press one tick after the first: inside any double-click time.
      machine.mouse_moved(step.x, step.y);
      machine.mouse_button(MouseButton::Left, true);
      machine.mouse_button(MouseButton::Left, false);
      machine.timer().advance_ticks(1);
      machine.mouse_button(MouseButton::Left, true);
      machine.mouse_button(MouseButton::Left, false);
      break;
    case StepKind::Press:
    case StepKind::Release:
      machine.mouse_moved(step.x, step.y);
      machine.mouse_button(step.button, step.kind == StepKind::Press);
      break;
    case StepKind::Wait:
      if (machine.timer().mode() == TimeMode::Virtual) {
        for (uint32_t tick = 0; tick < step.ticks; ++tick)
          machine.advance_time_us(machine.timer().us_to_next_tick());
      } else {
        machine.delay_ms(static_cast<unsigned>(step.ticks * 65536ull * 1000 / PIT_HZ));
      }
      break;
    case StepKind::Shot: {
      std::string error;
      if (!write_screenshot(machine.vga(), step.text, error))
        std::fprintf(stderr, "%s: LMD_INPUT line %d: %s\n", program_name(), step.line,
                     printable(error).c_str());
      break;
    }
  }
  return true;
}

}  // namespace pc
