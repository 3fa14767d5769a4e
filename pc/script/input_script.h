#pragma once
// Scripted input: one step a line, delivered one step each time the program waits for
// input, so a script acts like a person who waits for the screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/mouse_driver.h"
#include "pc/script/key_names.h"

namespace pc {

enum class StepKind { Key, Down, Up, Type, Move, Click, DoubleClick, Press, Release, Wait, Shot };

struct ScriptStep {
  StepKind kind = StepKind::Wait;
  int line = 0;
  std::vector<PhysicalKey> modifiers;  // key: held around the key (Alt+R, Ctrl+Break)
  PhysicalKey key;                     // key, down, up
  std::string text;                    // type: the characters; shot: the file
  int x = 0, y = 0;                    // move, click, dblclick, press, release
  MouseButton button = MouseButton::Left;
  uint32_t ticks = 0;  // wait
};

struct ScriptParse {
  std::vector<ScriptStep> steps;
  int error_line = 0;  // 0: no error
  std::string error;
};

ScriptParse parse_input_script(std::string_view text);

}  // namespace pc
