#pragma once
// Hides the mouse pointer for the life of the object and shows it again after, so a
// drawing operation neither paints over the pointer nor leaves a trail. Hiding does not
// nest: an inner guard's end shows the pointer until the outer one hides it again.
#include "shell/input/mouse.h"

namespace lmd {

class HiddenPointer {
 public:
  HiddenPointer() {
    if (input_mouse) input_mouse->hide();
  }
  ~HiddenPointer() {
    if (input_mouse) input_mouse->show();
  }
  HiddenPointer(const HiddenPointer&) = delete;
  HiddenPointer& operator=(const HiddenPointer&) = delete;
};

}  // namespace lmd
