#pragma once
// Plays an input script into the machine, one step each time the program waits. A long
// type step is typed over several waits, never faster than the program takes the keys.
#include <cstddef>
#include <vector>

#include "pc/script/input_script.h"

namespace pc {

class Machine;

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

  bool used_up() const { return next_ >= steps_.size(); }
  // Delivers the next step; false when none is left.
  bool deliver_next(Machine& machine);

 private:
  // False while the step is not finished (a type step with more to type).
  bool run(Machine& machine, const ScriptStep& step);
  // The next characters of a type step; true when its text is all typed.
  bool type_some(Machine& machine, const ScriptStep& step);

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  size_t typed_ = 0;  // characters of steps_[next_] typed so far, when it is a type step
};

}  // namespace pc
