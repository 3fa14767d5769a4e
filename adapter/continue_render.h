#pragma once
// +c (continue an interrupted render) as the shell always writes it. POV-Ray 3.7 takes any
// picture under the output name as finished ("File already rendered and continue requested;
// skipping.") and renders nothing, so a second render at a new size, or of an edited scene,
// would leave the old picture. What 3.7 leaves of an interrupted render (Ctrl-C, SIGTERM,
// SIGKILL) is its render state, `state_name`, and no picture. So +c is kept only when that
// state is there to continue from, and then an older picture under the name is taken away so
// that 3.7 continues; with no state but a picture, +c is dropped and the picture rendered
// afresh. Each says so in one line. 3.7 cannot continue a state of other settings (another
// size makes it abort), so a continued render that fails is rendered afresh.
#include "adapter/option_translation.h"

namespace adapter {

// Returns whether the render continues an interrupted one.
bool settle_continue(Translation& translation);

// A continued render failed: +c dropped and the render state removed, said in one line.
void drop_continue(Translation& translation);

}  // namespace adapter
