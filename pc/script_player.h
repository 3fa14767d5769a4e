#pragma once
// Plays an input script into the machine, one step each time the program waits.
#include <cstddef>
#include <vector>

#include "pc/input_script.h"

namespace pc {

class Machine;

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}

  bool used_up() const { return next_ >= steps_.size(); }
  // Delivers the next step; false when none is left.
  bool deliver_next(Machine& machine);

 private:
  void press_key(Machine& machine, PhysicalKey key, bool down);
  void run(Machine& machine, const ScriptStep& step);

  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
};

}  // namespace pc
