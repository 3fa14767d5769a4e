#include "shell/app/press_latch.h"

namespace lmd {

int16_t press_latch = 0;

}  // namespace lmd
