#pragma once
// Under the batch runner the shell says in the DOS session which option file it wrote for
// this round (pc/dos/dos_session.h). The start batch runs POV-Ray on every exit code of
// the shell but 0, also on one that was no render request; an LMD.CFG of an earlier round
// is then still there, and rendering it again and again is what must not happen.
#include <optional>
#include <string>

namespace adapter {

// True when `path`, the option file about to be rendered, is the one the shell wrote for
// this round, or when nothing says otherwise (no session, or no shell has run in it). The
// session's note is taken out either way, so each file is rendered once. False with one
// line in `refusal`. `preview` is what the shell said of the round, a preview or a render;
// left alone when it said nothing.
bool take_option_file_of_round(const std::string& path, std::optional<bool>& preview,
                               std::string& refusal);

}  // namespace adapter
