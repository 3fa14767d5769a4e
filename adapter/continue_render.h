#pragma once
// +c (continue an interrupted render) as the shell always writes it. What POV-Ray 3.7 leaves
// of an interrupted render (Ctrl-C, SIGTERM, SIGKILL) is its render state, `state_name`, and
// no picture; beside the state, in STATE.fingerprint, the adapter keeps the fingerprint of
// the render it belongs to (render_fingerprint.h: the scene, its INI, the option line). +c is kept
// only when that state is there and its fingerprint is the render's own; a state of another scene
// or other settings is removed and the picture rendered afresh, with one line. With no state 3.7
// renders afresh by itself, without a word. The new picture is written beside the old one
// (render_links.h), so 3.7 never takes an old picture as the finished render ("File already
// rendered and continue requested; skipping.").
#include <string>

#include "adapter/option_translation.h"

namespace adapter {

// +c or -c, whether to continue.
bool is_continue_switch(const std::string& word);

// Returns whether the render continues an interrupted one; `fingerprint` is the render's.
bool settle_continue(Translation& translation, const std::string& fingerprint);

// A continued render failed: +c dropped and the render state removed, said in one line.
void drop_continue(Translation& translation);

// Before POV-Ray starts: `fingerprint` kept beside the render state it will write.
void keep_render_fingerprint(const Translation& translation, const std::string& fingerprint);

// After POV-Ray: the state of a complete render is removed with its fingerprint, and so is a
// fingerprint whose render wrote no state (it failed before its first rendered block).
void end_render_state(const Translation& translation, bool complete);

// The render state of `translation`'s picture and its fingerprint, removed.
void remove_render_state(const Translation& translation);

}  // namespace adapter
